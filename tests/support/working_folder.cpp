/*
 * Moves the process into a new temporary folder and back again, keeping both paths in between; the
 * current folder is shared by all threads.
 */
#include "working_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace testing_support {

bool WorkingFolder::Enter(const std::string& pattern)
{
    // mkdtemp writes the final name over the template, so it needs a writable copy with a closing
    // null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    std::error_code error;
    const std::filesystem::path previous = std::filesystem::current_path(error);
    if (error || mkdtemp(name.data()) == nullptr)
        return false;
    std::filesystem::current_path(name.data(), error);
    if (error) {
        std::filesystem::remove(name.data(), error);
        return false;
    }
    // Set last, so a failed Enter leaves both fields unchanged.
    m_folder = name.data();
    m_previous = previous.string();
    return true;
}

std::error_code WorkingFolder::Leave(bool remove)
{
    std::error_code ignored, removal;
    if (!m_previous.empty())
        std::filesystem::current_path(m_previous, ignored);
    if (remove && !m_folder.empty())
        std::filesystem::remove_all(m_folder, removal);
    m_folder.clear();
    m_previous.clear();
    return removal;
}

}  // namespace testing_support
