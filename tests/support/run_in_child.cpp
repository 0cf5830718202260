/*
 * Forks, runs a function in the child and turns the way the child ended into one number.
 */
#include "run_in_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

int RunInChild(const std::function<int()>& body, std::chrono::milliseconds bound)
{
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        int status = 125;
        try {
            status = body();
        } catch (...) {
            // An exception must not unwind into the child's copy of the caller's frames, so it
            // becomes an exit status.
            status = 126;
        }
        ::_exit(status);
    }
    // Stays -1, which is no normal exit, when the child cannot be waited for.
    int status = -1;
    if (!WaitForChild(child, bound, &status)) {
        ::kill(child, SIGKILL);
        // Reaps the killed child so that no zombie stays, starting again when a signal interrupts
        // the wait.
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        return -2;
    }
    // An exit status keeps eight bits, so a body returning 256 is reported as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitForChild(pid_t child, std::chrono::milliseconds bound, int* status)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        int got = 0;
        // WNOHANG gives 0 while the child runs; the deadline is tested afterwards, so even a zero
        // bound looks once.
        const pid_t ended = ::waitpid(child, &got, WNOHANG);
        if (ended == child) {
            if (status != nullptr)
                *status = got;
            return true;
        }
        if (ended < 0 && errno != EINTR)
            return true;  // not ours to wait for, or gone already: nothing is left running
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
