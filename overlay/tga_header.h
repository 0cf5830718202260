#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// The 18-byte header at the start of a TGA file, exactly as the file stores it: fields in file
// order, no alignment gaps, 16-bit fields little-endian. The reader fills it with one read of 18
// bytes straight from the file, so the record must be byte for byte the stored header.
//
// Of all the fields only imageType (2 = uncompressed true-colour) and width and height are used;
// the others are kept because they are part of the record the file gives.
#pragma pack(push, 1)
struct TgaHeader {
    std::uint8_t idLength;                  // bytes of image ID after the header
    std::uint8_t colorMapType;              // 0 = no colour map, 1 = colour map present
    std::uint8_t imageType;                 // 1 colour-mapped, 2 true-colour, 3 grey; +8 run-length
    std::uint16_t colorMapFirstEntryIndex;  // index of the first colour map entry
    std::uint16_t colorMapLength;           // number of colour map entries
    std::uint8_t colorMapEntrySize;         // bits per colour map entry
    std::uint16_t xOrigin;
    std::uint16_t yOrigin;
    std::uint16_t width;           // pixels, unsigned
    std::uint16_t height;          // pixels, unsigned
    std::uint8_t pixelDepth;       // bits per pixel
    std::uint8_t imageDescriptor;  // bits 0-3 alpha bits per pixel, bits 4-5 origin corner
};
#pragma pack(pop)

static_assert(sizeof(TgaHeader) == 18, "TgaHeader must be the 18 bytes the file stores");
static_assert(offsetof(TgaHeader, imageType) == 2 && offsetof(TgaHeader, colorMapEntrySize) == 7 &&
                  offsetof(TgaHeader, width) == 12 && offsetof(TgaHeader, height) == 14 &&
                  offsetof(TgaHeader, imageDescriptor) == 17,
              "TgaHeader fields must sit at the offsets the file stores them at");
// The 16-bit fields are read as the file stores them, little-endian, with no byte swapping.
static_assert(std::endian::native == std::endian::little, "TgaHeader assumes a little-endian host");
