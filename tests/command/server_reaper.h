#pragma once

// Stops a test's X server when the test process ends without stopping it itself: a crash, a
// sanitizer's abort, the test runner's kill on a timeout. A small child process waits on a pipe
// that only this process holds open; when the pipe closes with no word, it ends the server.

#include <sys/types.h>

namespace command_test {

class ServerReaper {
public:
    // Starts the watching child for the server's process id. Call while the process has no other
    // threads: the child runs on after fork.
    explicit ServerReaper(pid_t server);
    // The test tears down in order: the child is ended first, then the caller stops the server.
    ~ServerReaper();
    ServerReaper(const ServerReaper&) = delete;
    ServerReaper& operator=(const ServerReaper&) = delete;

    bool Watching() const { return m_child > 0; }

private:
    pid_t m_child = -1;
    int m_pipe = -1;  // the write end; its closing without a word ends the server
};

}  // namespace command_test
