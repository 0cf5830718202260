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

// What an image's BITMAPINFOHEADER says, checked before any product of its sizes is formed, so that
// none can overflow.
struct ImageHeader {
    DWORD size = 0;  // of the header: the palette follows it
    int width = 0;
    int height = 0;  // the icon's, half the header's
    int bits = 0;
    DWORD coloursUsed = 0;
};

std::optional<ImageHeader> ReadImageHeader(ResourceReader& reader)
{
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
    if (width <= 0 || width > kMaxIconSize || doubledHeight <= 0 || doubledHeight % 2 != 0 ||
        doubledHeight / 2 > kMaxIconSize || planes != 1 || compression != kUncompressed) {
        return std::nullopt;
    }
    const int bits = bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        return std::nullopt;
    }
    return ImageHeader{headerSize, width, doubledHeight / 2, bits, coloursUsed};
}

struct Palette {
    std::array<std::uint32_t, 256> colours{};
    std::size_t size = 0;
};

// 1, 4 and 8 bits index a palette of coloursUsed entries, or of all 2^bits when that is 0.
// With more bits a non-zero coloursUsed is a colour table that the pixels do not use: it is
// passed over, and the palette is empty.
std::optional<Palette> ReadPalette(ResourceReader& reader, const ImageHeader& header)
{
    Palette palette;
    if (header.bits <= 8) {
        const std::size_t fullPalette = std::size_t{1} << header.bits;
        palette.size = header.coloursUsed == 0 ? fullPalette : header.coloursUsed;
        if (palette.size > fullPalette) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < palette.size; ++i) {
            const auto quad = reader.ReadBytes(4);  // blue, green, red, reserved
            if (!reader.Ok()) {
                return std::nullopt;
            }
            palette.colours[i] = Rgb(quad[0], quad[1], quad[2]);
        }
    } else {
        if (header.coloursUsed > 256) {
            return std::nullopt;
        }
        reader.ReadBytes(std::size_t{header.coloursUsed} * 4);
    }
    return palette;
}

// Whether a 32-bit image carries its own alpha: any alpha byte that is not zero.
bool HasOwnAlpha(const ImageHeader& header, std::span<const std::byte> colourBits, std::size_t colourStride)
{
    if (header.bits != 32) {
        return false;
    }
    for (int row = 0; row < header.height; ++row) {
        const auto line = colourBits.subspan(static_cast<std::size_t>(row) * colourStride);
        for (int x = 0; x < header.width; ++x) {
            if (line[static_cast<std::size_t>(x) * 4 + 3] != std::byte{0}) {
                return true;
            }
        }
    }
    return false;
}

// The colour of pixel x of a stored row, alpha included when the image carries its own; nothing
// when it names a colour past the palette.
std::optional<std::uint32_t> PixelColour(const ImageHeader& header, const Palette& palette, bool ownAlpha,
                                         std::span<const std::byte> line, std::span<const std::byte> mask, int x)
{
    if (header.bits <= 8) {
        const unsigned index = PaletteIndex(line, x, header.bits);
        if (index >= palette.size) {
            return std::nullopt;
        }
        const std::uint32_t colour = palette.colours[index];
        return PaletteIndex(mask, x, 1) != 0 ? colour : colour | kOpaque;
    }
    const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(header.bits / 8);
    const std::uint32_t colour = Rgb(line[at], line[at + 1], line[at + 2]);
    if (ownAlpha) {
        return colour | (std::to_integer<std::uint32_t>(line[at + 3]) << 24);
    }
    const bool transparent = PaletteIndex(mask, x, 1) != 0;
    return transparent ? colour : colour | kOpaque;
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
    const std::optional<ImageHeader> header = ReadImageHeader(reader);
    if (!header) {
        return std::nullopt;
    }
    reader.SeekTo(header->size);
    const std::optional<Palette> palette = ReadPalette(reader, *header);
    if (!palette) {
        return std::nullopt;
    }

    const int width = header->width, height = header->height;
    const std::size_t colourStride = RowBytes(width, header->bits);
    const std::size_t maskStride = RowBytes(width, 1);
    const auto colourBits = reader.ReadBytes(colourStride * static_cast<std::size_t>(height));
    const auto maskBits = reader.ReadBytes(maskStride * static_cast<std::size_t>(height));
    if (!reader.Ok()) {
        return std::nullopt;
    }
    const bool ownAlpha = HasOwnAlpha(*header, colourBits, colourStride);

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
            const std::optional<std::uint32_t> pixel = PixelColour(*header, *palette, ownAlpha, line, mask, x);
            if (!pixel) {
                return std::nullopt;
            }
            out[x] = *pixel;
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
