#pragma once

// A new empty folder made the current one, for tests that write test.tga where the program reads
// it; the folder that was current before is current again when it is left.

#include <string>
#include <system_error>

namespace testing_support {

class WorkingFolder {
public:
    // Makes a folder from the mkdtemp template (ending in XXXXXX) and moves into it; false, and
    // nothing left behind, if it cannot be made or entered.
    bool Enter(const std::string& pattern);
    // Moves back to the folder current before; with remove, removes this one and all in it, and
    // says what went wrong if it could not.
    std::error_code Leave(bool remove);
    // The folder while it is entered; empty otherwise.
    const std::string& Path() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_previous;
};

}  // namespace testing_support
