/*
 * Makes a uniquely named folder under the system's temporary one and leaves entering, leaving and
 * removing it to WorkingFolder.
 */
#include "scratch_directory.h"

#include <filesystem>
#include <system_error>

ScratchDirectory::ScratchDirectory(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    m_ok = !error && m_folder.Enter((temporary / (name + "-XXXXXX")).string());
}

ScratchDirectory::~ScratchDirectory()
{
    Leave();
}

std::error_code ScratchDirectory::Leave()
{
    return m_folder.Leave(true);
}
