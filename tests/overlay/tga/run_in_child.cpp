/*
 * Forks, runs the body in the child and reduces the wait status to one number.
 */
#include "run_in_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

int RunInChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        int status = 125;
        // An exception must not unwind into the child's copy of the test framework.
        try {
            status = body();
        } catch (...) {
            status = 126;
        }
        ::_exit(status);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
