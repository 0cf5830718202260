/*
 * Makes a uniquely named directory under the system's temporary one and enters it; the destructor
 * goes back before deleting it with everything inside.
 */
#include "scratch_directory.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

ScratchDirectory::ScratchDirectory()
{
    std::error_code error;
    m_previous = std::filesystem::current_path(error).string();
    std::string pattern = (std::filesystem::temp_directory_path(error) / "quarrin-dialog-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp rewrites the X's in place, so it needs a writable, null-terminated buffer.
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        return;
    m_path = name.data();
    m_ok = chdir(m_path.c_str()) == 0;
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code error;
    if (!m_previous.empty())
        std::filesystem::current_path(m_previous, error);
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, error);
}
