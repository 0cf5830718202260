#pragma once

// Icons as the resource compiler stores them. An icon group (RT_GROUP_ICON) is a GRPICONDIR:
// idReserved (0), idType (1 for icons), idCount (WORDs), then idCount 14-byte entries: width,
// height, colour count, reserved (BYTEs; a width or height of 0 means 256), planes, bit count
// (WORDs), bytes in the image (DWORD) and the id of the RT_ICON resource that holds it (WORD).
// An icon image is a BITMAPINFOHEADER whose height counts the colour bits and the mask together
// (twice the icon's height), the palette for 1, 4 and 8 bits per pixel, the colour (XOR) bits
// and then the 1-bit AND mask, each bottom row first with rows padded to 4 bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "win/types.h"

struct IconGroupEntry {
    BYTE width = 0;
    BYTE height = 0;
    BYTE colourCount = 0;
    BYTE reserved = 0;
    WORD planes = 0;
    WORD bitCount = 0;
    DWORD bytesInRes = 0;
    WORD id = 0;

    int PixelWidth() const { return width == 0 ? 256 : width; }
    int PixelHeight() const { return height == 0 ? 256 : height; }
    bool operator==(const IconGroupEntry&) const = default;
};

struct IconGroup {
    std::vector<IconGroupEntry> entries;
    bool operator==(const IconGroup&) const = default;
};

// width x height pixels, row 0 at the top, each 0xAARRGGBB and not premultiplied. Alpha is 0
// where the AND mask marks the pixel transparent and 0xFF elsewhere; a transparent pixel keeps the
// colour its colour bits give. A 32-bit image with any non-zero alpha byte carries its own alpha,
// and then its mask is not consulted.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    bool operator==(const IconImage&) const = default;
};

// The largest icon the group format can describe: a width or height byte of 0 means 256.
inline constexpr int kMaxIconSize = 256;

// The group in bytes, or nullopt when it is not an icon group or an entry is missing.
std::optional<IconGroup> ParseIconGroup(std::span<const std::byte> bytes);

// The image in bytes, or nullopt when they are not a whole uncompressed image of 1, 4, 8, 24 or
// 32 bits per pixel, at most kMaxIconSize square, with a doubled height, or when a pixel names a
// colour past its palette. Bytes after the mask are ignored.
std::optional<IconImage> ParseIconImage(std::span<const std::byte> bytes);
// The same, and nullopt also when the image's size is not the one its group entry gives.
std::optional<IconImage> ParseIconImage(std::span<const std::byte> bytes, const IconGroupEntry& entry);
