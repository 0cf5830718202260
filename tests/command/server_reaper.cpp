#include "server_reaper.h"

#include <fcntl.h>
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace command_test {

ServerReaper::ServerReaper(pid_t server)
{
    int fds[2];
    // Close-on-exec: no program this process starts may keep the pipe open after it.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on: the parent may have had threads.
        close(fds[1]);
        signal(SIGINT, SIG_IGN);   // an interrupt ends the parent; the pipe then says so
        signal(SIGTERM, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
        char word = 0;
        ssize_t got = 0;
        do
            got = read(fds[0], &word, 1);
        while (got < 0 && errno == EINTR);
        if (got == 0)  // the parent is gone without telling: take the server with it
            kill(server, SIGTERM);
        _exit(0);
    }
    close(fds[0]);
    if (child < 0) {
        close(fds[1]);
        return;
    }
    m_child = child;
    m_pipe = fds[1];
}

ServerReaper::~ServerReaper()
{
    if (m_child <= 0)
        return;
    // A word first, so that the child leaves the server to its owner.
    const char word = 1;
    const bool told = write(m_pipe, &word, 1) == 1;
    close(m_pipe);
    if (!told)
        kill(m_child, SIGKILL);
    waitpid(m_child, nullptr, 0);
}

}  // namespace command_test
