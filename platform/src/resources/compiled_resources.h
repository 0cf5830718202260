#pragma once

// The compiled resource format, the one a resource compiler writes to a .res file: a run of
// entries, each starting on a 4-byte boundary, each a header and then its data padded to 4 bytes.
// A header holds DataSize and HeaderSize (DWORDs), TYPE and NAME (each either 0xFFFF and a WORD
// number or a NUL-terminated UTF-16 string), padding to 4 bytes, then DataVersion (DWORD),
// MemoryFlags and LanguageId (WORDs), Version and Characteristics (DWORDs). The data starts
// HeaderSize bytes after the entry. The first entry is an empty one (no data, type 0, name 0)
// that tells this format from the older 16-bit one.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "resources/name_or_ordinal.h"
#include "win/types.h"

struct CompiledResource {
    NameOrOrdinal type;
    NameOrOrdinal name;
    DWORD dataVersion = 0;
    WORD memoryFlags = 0;
    WORD languageId = 0;
    DWORD version = 0;
    DWORD characteristics = 0;
    std::span<const std::byte> data;  // a slice of the bytes that were parsed
};

// The resources in the file, in file order, without the opening empty entry. nullopt unless the
// whole file is well-formed: it opens with the empty entry, every header holds at least its own
// fields, every entry's data and padding lie inside the file, and the last entry ends exactly at
// the end of the file.
std::optional<std::vector<CompiledResource>> ParseCompiledResources(std::span<const std::byte> file);
