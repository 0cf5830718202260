#include "portal/portal_picture.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace portal {

namespace {

// A whole desktop of two 8K outputs is 66 million pixels; nothing a desktop sends is larger.
constexpr off_t kMostBytes = 256L * 1024 * 1024;
constexpr std::uint64_t kMostPixels = 80ull * 1000 * 1000;

bool ReadAll(int fd, off_t size, std::vector<unsigned char>& bytes)
{
    // One byte more than the file's size shows a file that grows while it is read.
    try {
        bytes.resize(static_cast<std::size_t>(size) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t filled = 0;
    for (;;) {
        const ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
        if (filled == bytes.size())
            return false;
    }
    bytes.resize(filled);
    return filled > 0;
}

bool Decode(const std::vector<unsigned char>& bytes, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
        return false;
    if (image.width == 0 || image.height == 0 || static_cast<std::uint64_t>(image.width) * image.height > kMostPixels) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels;
    try {
        pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        return false;
    }
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    // B, G, R, A bytes; a desktop is opaque, and the fourth byte of our pixels is 0.
    for (std::uint32_t& pixel : pixels)
        pixel &= 0x00ffffffu;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels = std::move(pixels);
    return true;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

void RemoveIfMadeForUs(const std::string& path, const struct stat& opened, std::time_t requested)
{
    const char* tmpdir = std::getenv("TMPDIR");
    bool remove = ShouldRemove(path, "/tmp", opened.st_uid, opened.st_mtime, geteuid(), requested);
    if (!remove && tmpdir != nullptr && tmpdir[0] == '/')
        remove = ShouldRemove(path, tmpdir, opened.st_uid, opened.st_mtime, geteuid(), requested);
    if (!remove)
        return;
    // Only the file that was read: not whatever has been put at that name since.
    struct stat now {};
    if (lstat(path.c_str(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino)
        unlink(path.c_str());
}

}  // namespace

bool ShouldRemove(const std::string& path, const std::string& temporaryFolder, uid_t owner, std::time_t modified,
                  uid_t us, std::time_t requested)
{
    std::string folder = temporaryFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (path.find("/./") != std::string::npos || path.find("/../") != std::string::npos ||
        path.find("//") != std::string::npos)
        return false;
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.empty() || name == "." || name == ".." || FolderOf(path) != folder)
        return false;
    return owner == us && modified + 1 >= requested;
}

bool ReadPortalPicture(const std::string& path, std::time_t requested, Picture& picture)
{
    // Non-blocking, so that a FIFO put at that name cannot hold the program; no symbolic links.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat opened {};
    bool read = false;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
        std::vector<unsigned char> bytes;
        read = opened.st_size > 0 && opened.st_size <= kMostBytes && ReadAll(fd, opened.st_size, bytes) &&
               Decode(bytes, picture);
        RemoveIfMadeForUs(path, opened, requested);
    }
    close(fd);
    return read;
}

}  // namespace portal
