#include "tga_read_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sstream>

#include "read_tga_image.h"

namespace {

constexpr std::size_t kHeaderSize = sizeof(TgaHeader);

std::uint16_t Le16(std::span<const std::uint8_t> file, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return i < file.size() ? std::uint16_t{file[i]} : std::uint16_t{0}; };
    return static_cast<std::uint16_t>(byte(at) | (byte(at + 1) << 8));
}

const char* Name(TgaReadResult result)
{
    switch (result) {
    case TgaReadResult::NoFile: return "NoFile";
    case TgaReadResult::RefusedType: return "RefusedType";
    case TgaReadResult::TooLarge: return "TooLarge";
    case TgaReadResult::OutOfMemory: return "OutOfMemory";
    case TgaReadResult::Image: return "Image";
    }
    return "an unknown result";
}

// Replaces test.tga with exactly these bytes.
bool WriteTestFile(std::span<const std::uint8_t> file, std::string& failure)
{
    const int fd = ::open(kTgaFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        failure = std::string{"cannot create "} + kTgaFileName + ": " + std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < file.size()) {
        const ssize_t n = ::write(fd, file.data() + written, file.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failure = std::string{"cannot write "} + kTgaFileName + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        failure = std::string{"cannot close "} + kTgaFileName + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string NoImageFailure(const TgaImage& image)
{
    if (image.width != 0 || image.height != 0 || image.pixels) {
        std::ostringstream out;
        out << Name(image.result) << " came with an image: " << image.width << " x " << image.height
            << (image.pixels ? " and a block" : "");
        return out.str();
    }
    return {};
}

}  // namespace

std::uint64_t DeclaredPixelBytes(std::span<const std::uint8_t> file)
{
    if (file.size() <= 2 || file[2] != 2) {
        return 0;
    }
    return std::uint64_t{Le16(file, 12)} * Le16(file, 14) * 4u;
}

std::string CheckTgaRead(std::span<const std::uint8_t> file)
{
    std::string failure;
    if (!WriteTestFile(file, failure)) {
        return failure;
    }
    TgaHeader header;
    std::memset(&header, 0xA5, sizeof header);  // so that a byte the reader leaves alone shows
    const TgaImage image = ReadTgaImage(header);

    std::uint8_t expected[kHeaderSize] = {};
    std::copy_n(file.begin(), std::min(file.size(), kHeaderSize), expected);
    std::uint8_t actual[kHeaderSize];
    std::memcpy(actual, &header, kHeaderSize);
    for (std::size_t i = 0; i < kHeaderSize; ++i) {
        if (actual[i] != expected[i]) {
            std::ostringstream out;
            out << "header byte " << i << " is " << +actual[i] << ", the file gives " << +expected[i];
            return out.str();
        }
    }

    const bool typeTwo = file.size() > 2 && file[2] == 2;
    if (!typeTwo) {
        if (image.result != TgaReadResult::RefusedType) {
            return std::string{"image type "} + std::to_string(file.size() > 2 ? file[2] : 0) + " gave " +
                   Name(image.result) + ", not RefusedType";
        }
        return NoImageFailure(image);
    }
    const std::uint64_t bytes = DeclaredPixelBytes(file);
    if (bytes > kMaxTgaPixelBytes) {
        if (image.result != TgaReadResult::TooLarge) {
            return std::to_string(bytes) + " pixel bytes gave " + Name(image.result) + ", not TooLarge";
        }
        return NoImageFailure(image);
    }
    if (image.result != TgaReadResult::Image) {
        return std::to_string(bytes) + " pixel bytes gave " + Name(image.result) + ", not Image";
    }
    if (image.width != Le16(file, 12) || image.height != Le16(file, 14)) {
        std::ostringstream out;
        out << "the image is " << image.width << " x " << image.height << ", the header says " << Le16(file, 12)
            << " x " << Le16(file, 14);
        return out.str();
    }
    if (!image.pixels) {
        return "an Image without a block";
    }
    const auto size = static_cast<std::size_t>(bytes);
    const std::size_t supplied = file.size() > kHeaderSize ? std::min(file.size() - kHeaderSize, size) : 0;
    const std::uint8_t* block = image.pixels.get();
    const std::uint8_t* differs = std::mismatch(block, block + supplied, file.data() + kHeaderSize).first;
    if (differs != block + supplied) {
        const auto at = static_cast<std::size_t>(differs - block);
        return "pixel byte " + std::to_string(at) + " is " + std::to_string(block[at]) + ", file byte " +
               std::to_string(kHeaderSize + at) + " is " + std::to_string(file[kHeaderSize + at]);
    }
    // The tail may be 256 MiB: compared a page at a time against zeros, a byte loop only to name
    // the first one that is not.
    static const std::uint8_t zeros[1 << 16] = {};
    for (std::size_t offset = supplied; offset < size; offset += sizeof zeros) {
        const std::size_t chunk = std::min(size - offset, sizeof zeros);
        if (std::memcmp(block + offset, zeros, chunk) != 0) {
            const std::uint8_t* nonZero =
                std::find_if(block + offset, block + offset + chunk, [](std::uint8_t b) { return b != 0; });
            const auto at = static_cast<std::size_t>(nonZero - block);
            return "pixel byte " + std::to_string(at) + " is " + std::to_string(*nonZero) + ", past the " +
                   std::to_string(supplied) + " bytes the file supplies";
        }
    }
    return {};
}
