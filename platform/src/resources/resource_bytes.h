#pragma once

// The bytes of one resource, found, loaded and locked the way the window API does it.

#include <cstddef>
#include <optional>
#include <span>

#include "win/types.h"

// The data of the resource of that type and id in module (null: the program's own), or nullopt
// when the module has no such resource.
std::optional<std::span<const std::byte>> FindResourceBytes(HMODULE module, WORD type, WORD id);
