#include "resources/icon_resource.h"

#include <array>

#include "resources/resource_reader.h"

namespace {

constexpr WORD kIconGroupType = 1;
constexpr DWORD kBitmapInfoHeaderSize = 40;
constexpr DWORD kUncompressed = 0;  // BI_RGB
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Bytes in one stored row: rows are padded to a multiple of 4 bytes.
std::size_t RowBytes(int width, int bitsPerPixel)
{
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
}

std::uint32_t Rgb(std::byte blue, std::byte green, std::byte red)
{
    return (std::to_integer<std::uint32_t>(red) << 16) | (std::to_integer<std::uint32_t>(green) << 8) |
           std::to_integer<std::uint32_t>(blue);
}

// The index of pixel x in a row of 1, 4 or 8 bits per pixel; the leftmost pixel is in the byte's
// high bits.
unsigned PaletteIndex(std::span<const std::byte> row, int x, int bitsPerPixel)
{
    const auto bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bitsPerPixel);
    const unsigned byte = std::to_integer<unsigned>(row[bit / 8]);
    const unsigned shift = 8u - static_cast<unsigned>(bitsPerPixel) - static_cast<unsigned>(bit % 8);
    return (byte >> shift) & ((1u << bitsPerPixel) - 1u);
}

}  // namespace

std::optional<IconGroup> ParseIconGroup(std::span<const std::byte> bytes)
{
    ResourceReader reader(bytes);
    const WORD reserved = reader.ReadU16();
    const WORD type = reader.ReadU16();
    const WORD count = reader.ReadU16();
    if (!reader.Ok() || reserved != 0 || type != kIconGroupType) {
        return std::nullopt;
    }
    IconGroup group;
    for (WORD i = 0; i < count; ++i) {
        IconGroupEntry entry;
        entry.width = reader.ReadU8();
        entry.height = reader.ReadU8();
        entry.colourCount = reader.ReadU8();
        entry.reserved = reader.ReadU8();
        entry.planes = reader.ReadU16();
        entry.bitCount = reader.ReadU16();
        entry.bytesInRes = reader.ReadU32();
        entry.id = reader.ReadU16();
        if (!reader.Ok()) {
            return std::nullopt;
        }
        group.entries.push_back(entry);
    }
    return group;
}

std::optional<IconImage> ParseIconImage(std::span<const std::byte> bytes)
{
    ResourceReader reader(bytes);
    const DWORD headerSize = reader.ReadU32();
    const std::int32_t width = reader.ReadI32();
    const std::int32_t doubledHeight = reader.ReadI32();
    const WORD planes = reader.ReadU16();
    const WORD bitCount = reader.ReadU16();
    const DWORD compression = reader.ReadU32();
    reader.ReadU32();  // biSizeImage: often 0 or wrong, and the sizes follow from the rest
    reader.ReadI32();  // pixels per metre, horizontally
    reader.ReadI32();  // and vertically
    const DWORD coloursUsed = reader.ReadU32();
    reader.ReadU32();  // important colours
    if (!reader.Ok() || headerSize < kBitmapInfoHeaderSize) {
        return std::nullopt;
    }
    // Checked before any product is formed, so that none can overflow.
    if (width <= 0 || width > kMaxIconSize || doubledHeight <= 0 || doubledHeight % 2 != 0 ||
        doubledHeight / 2 > kMaxIconSize || planes != 1 || compression != kUncompressed) {
        return std::nullopt;
    }
    const int bits = bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        return std::nullopt;
    }
    reader.SeekTo(headerSize);

    // 1, 4 and 8 bits index a palette of coloursUsed entries, or of all 2^bits when that is 0.
    // With more bits a non-zero coloursUsed is a colour table that the pixels do not use.
    std::array<std::uint32_t, 256> palette{};
    std::size_t paletteSize = 0;
    if (bits <= 8) {
        const std::size_t fullPalette = std::size_t{1} << bits;
        paletteSize = coloursUsed == 0 ? fullPalette : coloursUsed;
        if (paletteSize > fullPalette) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < paletteSize; ++i) {
            const auto quad = reader.ReadBytes(4);  // blue, green, red, reserved
            if (!reader.Ok()) {
                return std::nullopt;
            }
            palette[i] = Rgb(quad[0], quad[1], quad[2]);
        }
    } else {
        if (coloursUsed > 256) {
            return std::nullopt;
        }
        reader.ReadBytes(std::size_t{coloursUsed} * 4);
    }

    const int height = doubledHeight / 2;
    const std::size_t colourStride = RowBytes(width, bits);
    const std::size_t maskStride = RowBytes(width, 1);
    const auto colourBits = reader.ReadBytes(colourStride * static_cast<std::size_t>(height));
    const auto maskBits = reader.ReadBytes(maskStride * static_cast<std::size_t>(height));
    if (!reader.Ok()) {
        return std::nullopt;
    }

    bool ownAlpha = false;
    if (bits == 32) {
        for (int row = 0; row < height && !ownAlpha; ++row) {
            const auto line = colourBits.subspan(static_cast<std::size_t>(row) * colourStride);
            for (int x = 0; x < width; ++x) {
                if (line[static_cast<std::size_t>(x) * 4 + 3] != std::byte{0}) {
                    ownAlpha = true;
                    break;
                }
            }
        }
    }

    IconImage image;
    image.width = width;
    image.height = height;
    image.argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int stored = 0; stored < height; ++stored) {
        const auto line = colourBits.subspan(static_cast<std::size_t>(stored) * colourStride, colourStride);
        const auto mask = maskBits.subspan(static_cast<std::size_t>(stored) * maskStride, maskStride);
        // Rows are stored bottom first.
        std::uint32_t* out =
            image.argb.data() + static_cast<std::size_t>(height - 1 - stored) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            const auto i = static_cast<std::size_t>(x);
            std::uint32_t colour = 0;
            if (bits <= 8) {
                const unsigned index = PaletteIndex(line, x, bits);
                if (index >= paletteSize) {
                    return std::nullopt;
                }
                colour = palette[index];
            } else {
                const std::size_t at = i * static_cast<std::size_t>(bits / 8);
                colour = Rgb(line[at], line[at + 1], line[at + 2]);
                if (ownAlpha) {
                    out[x] = colour | (std::to_integer<std::uint32_t>(line[at + 3]) << 24);
                    continue;
                }
            }
            const bool transparent = PaletteIndex(mask, x, 1) != 0;
            out[x] = transparent ? colour : colour | kOpaque;
        }
    }
    return image;
}

std::optional<IconImage> ParseIconImage(std::span<const std::byte> bytes, const IconGroupEntry& entry)
{
    auto image = ParseIconImage(bytes);
    if (!image || image->width != entry.PixelWidth() || image->height != entry.PixelHeight()) {
        return std::nullopt;
    }
    return image;
}
