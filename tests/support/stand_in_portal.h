#pragma once

// The stand-in portal (portal_stand_in portal, see portal_stand_in_portal.cpp) on a test's private
// session bus, with a home folder of its own where it keeps its Pictures folder and a temporary
// folder (TMPDIR) of its own, so that no two test runs on the machine share a file. Ended by its
// process id when the object goes.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "private_session_bus.h"

namespace testing_portal {

struct StandInOptions {
    std::string answer = "at-once";  // how it answers each Screenshot call
    std::string picture = "gnome";   // where its picture goes
    int width = 1024, height = 768;  // the picture's size
    std::string forge;               // the file the forged answer names (answer forged-first)
    std::string given;               // the file its answer names (picture given)
};

class StandInPortal {
public:
    // Starts it and waits until it owns the portal's name. Null, with the reason in why, when it
    // does not.
    static std::unique_ptr<StandInPortal> Start(const PrivateSessionBus& bus, const StandInOptions& options,
                                                std::string& why);
    ~StandInPortal();
    StandInPortal(const StandInPortal&) = delete;
    StandInPortal& operator=(const StandInPortal&) = delete;

    std::string Home() const { return m_folder + "/home"; }
    std::string Pictures() const { return Home() + "/Pictures"; }
    std::string TemporaryFolder() const { return m_folder + "/tmp"; }
    // What it was asked and did, one line each ("asked: ...", "picture: ...", "closed: ...").
    std::vector<std::string> Record() const;
    // Whether it has ended (the answers that leave the bus end it).
    bool Ended();
    // With the answer "when-told": answers the requests open now. False when it cannot be told.
    bool AnswerOpenRequests() const;

private:
    StandInPortal() = default;
    std::string m_folder;
    pid_t m_pid = -1;
};

}  // namespace testing_portal
