#pragma once

// A field of a compiled resource that names something either by number or by text: a resource's
// type and name, a dialog's menu and window class, a control's class and title.

#include <optional>
#include <string>
#include <utility>

#include "win/types.h"

struct NameOrOrdinal {
    std::optional<WORD> ordinal;  // set when the field is 0xFFFF and a number
    std::string name;             // otherwise the text, as UTF-8; empty for an empty field

    static NameOrOrdinal Ordinal(WORD value) { return {value, {}}; }
    static NameOrOrdinal Name(std::string text) { return {std::nullopt, std::move(text)}; }

    // An empty field: no menu, the default window class, no title.
    bool IsNone() const { return !ordinal && name.empty(); }
    bool IsOrdinal(WORD value) const { return ordinal == value; }
    bool operator==(const NameOrOrdinal&) const = default;
};
