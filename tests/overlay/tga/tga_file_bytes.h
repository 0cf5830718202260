#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

// Offsets of the TGA header fields in the file, from the format's own description; the builder
// below places bytes by these offsets and never through the TgaHeader record, so it also shows
// whether the record lines up with the file.
namespace tga_offset {
inline constexpr std::size_t kIdLength = 0;
inline constexpr std::size_t kColorMapType = 1;
inline constexpr std::size_t kImageType = 2;
inline constexpr std::size_t kColorMapFirstEntryIndex = 3;
inline constexpr std::size_t kColorMapLength = 5;
inline constexpr std::size_t kColorMapEntrySize = 7;
inline constexpr std::size_t kXOrigin = 8;
inline constexpr std::size_t kYOrigin = 10;
inline constexpr std::size_t kWidth = 12;
inline constexpr std::size_t kHeight = 14;
inline constexpr std::size_t kPixelDepth = 16;
inline constexpr std::size_t kImageDescriptor = 17;
inline constexpr std::size_t kPixelData = 18;
}  // namespace tga_offset

// The bytes of a test file: an 18-byte header, then whatever the test appends.
class TgaFileBytes {
public:
    // 32 bits per pixel with 8 alpha bits, no ID, no colour map, lower-left origin.
    TgaFileBytes(std::uint8_t imageType, std::uint16_t width, std::uint16_t height) : bytes_(tga_offset::kPixelData, 0)
    {
        Byte(tga_offset::kImageType, imageType);
        Word(tga_offset::kWidth, width);
        Word(tga_offset::kHeight, height);
        Byte(tga_offset::kPixelDepth, 32);
        Byte(tga_offset::kImageDescriptor, 8);
    }

    TgaFileBytes& Byte(std::size_t offset, std::uint8_t value)
    {
        bytes_.at(offset) = value;
        return *this;
    }
    // Little-endian, as the format stores its 16-bit fields.
    TgaFileBytes& Word(std::size_t offset, std::uint16_t value)
    {
        Byte(offset, static_cast<std::uint8_t>(value & 0xFF));
        return Byte(offset + 1, static_cast<std::uint8_t>(value >> 8));
    }
    // count bytes that are never 0 and differ from their neighbours, so that a byte read from the
    // wrong place, or zeroed, shows.
    TgaFileBytes& Append(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            bytes_.push_back(static_cast<std::uint8_t>(1 + (bytes_.size() * 37 + 11) % 255));
        }
        return *this;
    }
    TgaFileBytes& Append(std::initializer_list<std::uint8_t> bytes)
    {
        bytes_.insert(bytes_.end(), bytes);
        return *this;
    }
    TgaFileBytes& Truncate(std::size_t size)
    {
        bytes_.resize(size);
        return *this;
    }

    operator std::vector<std::uint8_t>() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};
