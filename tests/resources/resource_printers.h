#pragma once

// How the tests print the parsers' small types when a check fails.

#include <ostream>

#include "resources/name_or_ordinal.h"

inline void PrintTo(const NameOrOrdinal& field, std::ostream* out)
{
    if (field.ordinal) {
        *out << "ordinal " << *field.ordinal;
    } else {
        *out << '"' << field.name << '"';
    }
}
