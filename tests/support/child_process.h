#pragma once

// Helper processes of one test process (servers, daemons, stand-ins): started with the test's
// environment plus a few variables, their output in a log file, ended by the test or by the
// system when the test process dies.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ChildOptions {
    // Set on top of the test's own environment; an empty value removes the variable.
    std::vector<std::pair<std::string, std::string>> environment;
    std::string log;    // stdout and stderr go here (appended); /dev/null when empty
    int keepFd = -1;    // a descriptor the child keeps, at the same number
    int keepFdAs = -1;  // ... or renumbered to this one
    // Runs the program as uid and gid 1000 inside a user namespace of its own, for programs that
    // refuse to run as root. The files it makes still belong to the test's own user outside.
    bool unprivileged = false;
};

// The child's process id, or -1.
pid_t SpawnChild(const std::vector<std::string>& arguments, const ChildOptions& options);

// Asks the child to end (SIGTERM), then kills it if it has not ended within two seconds; reaps it.
void StopChild(pid_t& pid);

// Whether the child has ended (and reaps it then).
bool ChildEnded(pid_t pid);

// The line a child writes on the pipe fd once it is ready (without its newline), or empty when it
// does not by the deadline or the writer, when one is named, ends first.
std::string ReadReadyLine(int fd, pid_t writer, std::chrono::steady_clock::time_point deadline);

}  // namespace testing_support
