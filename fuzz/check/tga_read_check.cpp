/*
 * Recomputes from the raw file bytes what a read should have produced and words the first stage
 * that disagrees. CheckTgaRead drives it: it writes the file, reads it back, compares the header,
 * then uses the type byte and the declared size to pick the one result it accepts, and only for an
 * accepted image compares dimensions and pixels. The helpers share no state and report by string,
 * empty meaning no difference. The file on disk is the only link to the reader, so the write must
 * come first.
 */
#include "tga_read_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "tga_file.h"

namespace {

constexpr std::size_t kHeaderSize = sizeof(TgaHeader);

// Little-endian 16-bit value at an offset, with bytes past the end counted as 0: 0x2C, 0x01 gives
// 300, and a file ending after the 0x2C gives 44. This matches the zero fill expected of a short
// header.
std::uint16_t Le16(std::span<const std::uint8_t> file, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return i < file.size() ? std::uint16_t{file[i]} : std::uint16_t{0}; };
    return static_cast<std::uint16_t>(byte(at) | (byte(at + 1) << 8));
}

// For results other than Image: both dimensions must be 0 and no block may be held.
std::string NoImageFailure(const TgaImage& image)
{
    if (image.width != 0 || image.height != 0 || image.pixels) {
        std::ostringstream out;
        out << TgaReadResultName(image.result) << " came with an image: " << image.width << " x " << image.height
            << (image.pixels ? " and a block" : "");
        return out.str();
    }
    return {};
}

}  // namespace

std::string TgaReadResultName(TgaReadResult result)
{
    switch (result) {
    case TgaReadResult::NoFile: return "NoFile";
    case TgaReadResult::RefusedType: return "RefusedType";
    case TgaReadResult::TooLarge: return "TooLarge";
    case TgaReadResult::OutOfMemory: return "OutOfMemory";
    case TgaReadResult::Image: return "Image";
    }
    // Reached only by a value outside the enumerators, which is shown as its number.
    return "TgaReadResult(" + std::to_string(static_cast<int>(result)) + ")";
}

std::size_t FirstNonZero(const std::uint8_t* block, std::size_t size)
{
    static const std::uint8_t zeros[1 << 16] = {};
    std::size_t offset = 0;
    while (offset < size) {
        const std::size_t chunk = std::min(size - offset, sizeof zeros);
        if (std::memcmp(block + offset, zeros, chunk) != 0) {
            // memcmp only tells that this chunk differs, so the exact byte is searched for within
            // it.
            return offset + static_cast<std::size_t>(std::find_if(block + offset, block + offset + chunk,
                                                                  [](std::uint8_t b) { return b != 0; }) -
                                                     (block + offset));
        }
        offset += chunk;
    }
    return size;
}

std::string HeaderFailure(const TgaHeader& header, std::span<const std::uint8_t> file)
{
    std::uint8_t expected[kHeaderSize] = {};
    std::copy_n(file.begin(), std::min(file.size(), kHeaderSize), expected);
    std::uint8_t actual[kHeaderSize];
    std::memcpy(actual, &header, kHeaderSize);
    std::ostringstream out;
    for (std::size_t i = 0; i < kHeaderSize; ++i) {
        if (actual[i] != expected[i]) {
            // The unary plus promotes the byte to int; without it the stream would print a
            // character.
            out << (out.tellp() > 0 ? "; " : "") << "header byte " << i << " is " << +actual[i] << ", the file gives "
                << +expected[i];
        }
    }
    return out.str();
}

std::string PixelBlockFailure(const std::uint8_t* block, std::size_t size, std::span<const std::uint8_t> file)
{
    // A 28-byte file and a 16-byte block give 10 supplied bytes; the last 6 must be zero. Bytes
    // beyond the block's size are ignored.
    const std::size_t supplied = file.size() > kHeaderSize ? std::min(file.size() - kHeaderSize, size) : 0;
    std::ostringstream out;
    if (supplied > 0) {
        const std::uint8_t* stored = file.data() + kHeaderSize;
        const std::uint8_t* differs = std::mismatch(block, block + supplied, stored).first;
        if (differs != block + supplied) {
            const auto at = static_cast<std::size_t>(differs - block);
            out << "pixel byte " << at << " is " << +block[at] << ", file byte " << kHeaderSize + at << " is "
                << +stored[at];
        }
    }
    // An all-zero tail returns its own length, so the sum equals size exactly when nothing is
    // wrong.
    const std::size_t nonZero = supplied + FirstNonZero(block + supplied, size - supplied);
    if (nonZero != size) {
        out << (out.tellp() > 0 ? "; " : "") << "pixel byte " << nonZero << " is " << +block[nonZero]
            << ", but the file supplies only " << supplied << " of " << size << " pixel bytes and the rest must be 0";
    }
    return out.str();
}

std::uint64_t DeclaredPixelBytes(std::span<const std::uint8_t> file)
{
    if (file.size() <= 2 || file[2] != 2) {
        return 0;
    }
    // Widened before multiplying: 65535 x 65535 x 4 does not fit in 32 bits.
    return std::uint64_t{Le16(file, 12)} * Le16(file, 14) * 4u;
}

std::string CheckTgaRead(std::span<const std::uint8_t> file)
{
    if (!testing_tga::WriteFile(kTgaFileName, file)) {
        return std::string{"cannot write "} + kTgaFileName + ": " + std::strerror(errno);
    }
    TgaHeader header;
    std::memset(&header, 0xA5, sizeof header);  // so that a byte the reader leaves alone shows
    const TgaImage image = ReadTgaImage(header);

    // Compared before the result is looked at, since the header must be filled in even when the
    // image is refused.
    if (std::string headerFailure = HeaderFailure(header, file); !headerFailure.empty()) {
        return headerFailure;
    }

    // A file too short to have a type byte counts as type 0 and must be refused.
    const bool typeTwo = file.size() > 2 && file[2] == 2;
    if (!typeTwo) {
        if (image.result != TgaReadResult::RefusedType) {
            return std::string{"image type "} + std::to_string(file.size() > 2 ? file[2] : 0) + " gave " +
                   TgaReadResultName(image.result) + ", not RefusedType";
        }
        return NoImageFailure(image);
    }
    const std::uint64_t bytes = DeclaredPixelBytes(file);
    if (bytes > kMaxTgaPixelBytes) {
        if (image.result != TgaReadResult::TooLarge) {
            return std::to_string(bytes) + " pixel bytes gave " + TgaReadResultName(image.result) + ", not TooLarge";
        }
        return NoImageFailure(image);
    }
    if (image.result != TgaReadResult::Image) {
        return std::to_string(bytes) + " pixel bytes gave " + TgaReadResultName(image.result) + ", not Image";
    }
    if (image.width != Le16(file, 12) || image.height != Le16(file, 14)) {
        std::ostringstream out;
        out << "the image is " << image.width << " x " << image.height << ", the header says " << Le16(file, 12)
            << " x " << Le16(file, 14);
        return out.str();
    }
    // Required even for a declared size of 0 bytes.
    if (!image.pixels) {
        return "an Image without a block";
    }
    return PixelBlockFailure(image.pixels.get(), static_cast<std::size_t>(bytes), file);
}
