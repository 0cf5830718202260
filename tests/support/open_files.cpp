/*
 * Walks /proc/self/fd to list, count or look up by name what this process has open; a folder that
 * cannot be opened gives an empty list or a count of 0.
 */
#include "open_files.h"

#include <filesystem>
#include <system_error>

namespace testing_support {

std::vector<std::string> OpenFileTargets()
{
    std::vector<std::string> targets;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code gone;  // the listing's own descriptor can be closed by the time it is read
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), gone);
        if (!gone)
            targets.push_back(target.string());
    }
    return targets;
}

std::size_t OpenFileCount()
{
    std::size_t count = 0;
    std::error_code error;
    // Stepping with increment(error) ends the loop on a failure, where ++ would throw.
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

bool HasOpenFileNamed(const std::string& fileName)
{
    for (const std::string& target : OpenFileTargets())
        if (std::filesystem::path(target).filename() == fileName)
            return true;
    return false;
}

}  // namespace testing_support
