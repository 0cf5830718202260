#pragma once

// The test's own reader of the version resource (VS_VERSIONINFO), from its public description.
// Every block is wLength, wValueLength, wType (WORDs), a NUL-terminated UTF-16 key, padding to 4
// bytes, the value (wValueLength bytes for binary data, wType 0; wValueLength UTF-16 units for
// text, wType 1), padding to 4 bytes, and child blocks up to wLength. Offsets and padding count
// from the start of the resource.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct VersionBlock {
    std::size_t length = 0;  // wLength
    int type = 0;            // wType
    std::string key;         // ASCII; other units become '?'
    std::vector<std::uint8_t> value;
    std::vector<VersionBlock> children;

    // A text value up to its first NUL, ASCII as the key.
    std::string Text() const;
};

// The block at the start of bytes, or nullopt if any length or string runs past its end.
std::optional<VersionBlock> ReadVersionBlock(std::span<const std::byte> bytes);
