#include "portal/portal_picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

namespace portal {

namespace {

struct Identity {
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    bool operator==(const Identity&) const = default;
};

// The facts of the file at name in folder (or of folder itself with an empty name), without
// following a link there.
bool FactsOf(int folder, const char* name, FileFacts& facts, Identity& identity)
{
    struct statx status {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    const unsigned wanted = STATX_TYPE | STATX_UID | STATX_NLINK | STATX_INO | STATX_CTIME | STATX_BTIME;
    if (statx(folder, name, flags, wanted, &status) != 0)
        return false;
    constexpr unsigned needed = STATX_TYPE | STATX_UID | STATX_NLINK | STATX_INO | STATX_CTIME;
    if ((status.stx_mask & needed) != needed)
        return false;
    facts.regular = S_ISREG(status.stx_mode);
    facts.owner = status.stx_uid;
    facts.links = status.stx_nlink;
    const statx_timestamp& born = (status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime : status.stx_ctime;
    facts.born = {static_cast<time_t>(born.tv_sec), static_cast<long>(born.tv_nsec)};
    identity = {status.stx_dev_major, status.stx_dev_minor, status.stx_ino};
    return true;
}

}  // namespace

bool MadeForTheRequest(const FileFacts& file, uid_t us, const timespec& requested)
{
    if (!file.regular || file.owner != us || file.links != 1)
        return false;
    if (file.born.tv_nsec == 0)
        return file.born.tv_sec >= requested.tv_sec;
    return file.born.tv_sec > requested.tv_sec ||
           (file.born.tv_sec == requested.tv_sec && file.born.tv_nsec >= requested.tv_nsec);
}

PictureFile::PictureFile(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash == std::string::npos)
        return;
    m_name = path.substr(slash + 1);
    if (m_name.empty() || m_name == "." || m_name == "..")
        return;
    // The folder may be reached through links (a Pictures folder on another disk); the file in it
    // may not be one.
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    m_folder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return;
    // Non-blocking, so that a FIFO put at that name cannot hold the program.
    m_fd = openat(m_folder, m_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
}

PictureFile::~PictureFile()
{
    if (m_fd >= 0)
        close(m_fd);
    if (m_folder >= 0)
        close(m_folder);
}

PictureFile::Read PictureFile::ReadAll(std::size_t most, std::vector<unsigned char>& bytes) const
{
    struct stat opened {};
    if (m_fd < 0 || fstat(m_fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size <= 0)
        return Read::Unreadable;
    if (static_cast<unsigned long long>(opened.st_size) > most)
        return Read::TooLarge;
    // One byte more than the file's size shows a file that grows while it is read.
    try {
        bytes.resize(static_cast<std::size_t>(opened.st_size) + 1);
    } catch (const std::bad_alloc&) {
        return Read::Unreadable;
    }
    std::size_t filled = 0;
    for (;;) {
        const ssize_t got = read(m_fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0)
            return Read::Unreadable;
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
        if (filled == bytes.size())
            return Read::Unreadable;
    }
    bytes.resize(filled);
    return filled > 0 ? Read::Read : Read::Unreadable;
}

bool PictureFile::RemoveIfMadeFor(const timespec& requested) const
{
    FileFacts opened;
    Identity openedIdentity;
    if (m_fd < 0 || !FactsOf(m_fd, "", opened, openedIdentity) || !MadeForTheRequest(opened, geteuid(), requested))
        return false;
    // Only the file that was read: not whatever has been put at that name since.
    FileFacts named;
    Identity namedIdentity;
    if (!FactsOf(m_folder, m_name.c_str(), named, namedIdentity) || !(namedIdentity == openedIdentity))
        return false;
    return unlinkat(m_folder, m_name.c_str(), 0) == 0;
}

}  // namespace portal
