#include "read_tga_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

void PixelBlockDeleter::operator()(std::uint8_t* block) const noexcept
{
    ::operator delete(block);
}

namespace {

struct StreamCloser {
    void operator()(std::FILE* stream) const noexcept
    {
        // Nothing was written, so a failing close loses nothing.
        std::fclose(stream);
    }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// What opening the image file gave. The steps after open(2) fail only when the system is out of
// resources; like a failing fopen, that counts as a file that could not be opened.
struct OpenedFile {
    bool opened;    // false: nothing of that name could be opened for reading
    Stream stream;  // null when what opened is not a regular file: it is not read at all
};

OpenedFile OpenImageFile()
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, and some devices
    // wait for a carrier; with it the open returns at once and we can look at what we got.
    // O_NOCTTY: a terminal device behind the name must never become our controlling terminal.
    const int fd = ::open(kTgaFileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {false, nullptr};  // missing, no permission, or a socket (ENXIO)
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return {false, nullptr};
    }
    if (!S_ISREG(status.st_mode)) {
        // A directory, FIFO or device holds no image: a FIFO's reads would wait on some writer, a
        // device's bytes are made up as they are read. It is treated as a file that supplies no
        // bytes, so it reads as type 0 and is refused like any other wrong file.
        ::close(fd);
        return {true, nullptr};
    }
    // Back to ordinary blocking reads, so the stream never sees EAGAIN (as it could on a file
    // with a mandatory lock) and reads what the file holds.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return {false, nullptr};
    }
    Stream stream{::fdopen(fd, "rb")};
    if (!stream) {
        ::close(fd);  // fdopen takes the descriptor only when it succeeds
        return {false, nullptr};
    }
    return {true, std::move(stream)};
}

TgaImage Result(TgaReadResult result)
{
    return {result, 0, 0, nullptr};
}

}  // namespace

TgaImage ReadTgaImage(TgaHeader& header)
{
    OpenedFile file = OpenImageFile();
    if (!file.opened) {
        return Result(TgaReadResult::NoFile);
    }

    // One read of 18 single bytes: a short file fills only the start and the rest stays zero, so a
    // file of fewer than 3 bytes has image type 0. How many came is therefore not needed (kept in
    // a variable only because the fortified C library asks that fread's result be used).
    std::memset(&header, 0, sizeof header);
    if (file.stream) {
        [[maybe_unused]] const std::size_t headerBytes = std::fread(&header, 1, sizeof header, file.stream.get());
    }
    if (header.imageType != 2) {
        return Result(TgaReadResult::RefusedType);
    }

    // Widened before multiplying: 16-bit fields would be promoted to int, whose product overflows.
    const std::uint32_t width = header.width;
    const std::uint32_t height = header.height;
    const std::uint64_t bytes = std::uint64_t{width} * height * 4u;
    if (bytes > kMaxTgaPixelBytes) {
        return Result(TgaReadResult::TooLarge);
    }
    const auto size = static_cast<std::size_t>(bytes);  // fits: it is at most kMaxTgaPixelBytes
    PixelBlock pixels{static_cast<std::uint8_t*>(::operator new(size, std::nothrow))};
    if (!pixels) {
        return Result(TgaReadResult::OutOfMemory);
    }

    // The pixel data starts right after the header whatever the ID length and colour map say. A
    // file that ends early is not an error, but the bytes it does not supply are set to zero: alpha
    // 0, so the missing part shows nothing instead of whatever the allocator left there.
    const std::size_t read = std::fread(pixels.get(), 1, size, file.stream.get());
    std::memset(pixels.get() + read, 0, size - read);
    file.stream.reset();

    return {TgaReadResult::Image, width, height, std::move(pixels)};
}
