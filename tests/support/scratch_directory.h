#pragma once

// A fresh, empty directory made the current one for as long as the object lives, so that the
// Test button finds exactly the test.tga a test writes there, or none. Gone, with what it holds,
// when the object goes, and the directory current before is current again.

#include <string>
#include <system_error>

#include "working_folder.h"

class ScratchDirectory {
public:
    // In the system's temporary folder, named name and six random characters.
    explicit ScratchDirectory(const std::string& name = "quarrin-test");
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Path() const { return m_folder.Path(); }
    // Goes back and removes the folder now rather than when the object goes; what went wrong if
    // it could not be removed.
    std::error_code Leave();

private:
    testing_support::WorkingFolder m_folder;
    bool m_ok = false;
};
