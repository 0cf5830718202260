#pragma once

// The file the portal's answer names: another program's file, opened in its folder without
// following a link at its end or waiting for a writer, read once, and removed afterwards only
// when it is provably the file made for this request.

#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <string>
#include <vector>

namespace portal {

// What the rule for removal looks at, as the open file says.
struct FileFacts {
    bool regular = false;
    uid_t owner = 0;
    nlink_t links = 0;
    timespec born{};  // its birth time where the file system keeps one, else its last status change
};

// Whether a file with these facts is one made for a request sent at requested: a regular file of
// ours, with no other name, born since. A time with no fraction of a second comes from a file
// system that keeps whole seconds, and is compared in whole seconds.
bool MadeForTheRequest(const FileFacts& file, uid_t us, const timespec& requested);

class PictureFile {
public:
    // Opens the file at an absolute path; a link at its end, a missing file or one that cannot
    // be opened leaves it closed.
    explicit PictureFile(const std::string& path);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    enum class Read { Read, Unreadable, TooLarge };
    // The bytes of a regular file of at most most bytes.
    Read ReadAll(std::size_t most, std::vector<unsigned char>& bytes) const;

    // Removes the file when MadeForTheRequest says so of the open file, and its name still names
    // it. Whether it was removed.
    bool RemoveIfMadeFor(const timespec& requested) const;

private:
    int m_folder = -1;
    int m_fd = -1;
    std::string m_name;
};

}  // namespace portal
