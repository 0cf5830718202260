/*
 * Runs helper programs for a test by fork and exec. SpawnChild prepares the child and returns at
 * once, ReadReadyLine waits for it to report on a pipe, and StopChild ends it. A program that
 * can't be started still yields a process id and shows up later as a child that ended. Whichever
 * call sees the end also reaps the child, after which its id no longer stands for it.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace testing_support {

namespace {

bool WriteFile(const char* path, const char* text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t length = static_cast<ssize_t>(std::strlen(text));
    // The text has to go in one write, since the kernel accepts a uid_map or gid_map just once.
    const bool written = write(fd, text, static_cast<size_t>(length)) == length;
    close(fd);
    return written;
}

// In the child, before exec: a new user namespace in which the test's uid and gid appear as 1000.
bool EnterUserNamespace()
{
    // Read before unshare, because inside the new namespace the ids are unmapped and would show as
    // the overflow id.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER) != 0)
        return false;
    // The fields are the id inside, the id outside and a count: root outside gives "1000 0 1".
    const std::string uidMap = "1000 " + std::to_string(uid) + " 1\n";
    const std::string gidMap = "1000 " + std::to_string(gid) + " 1\n";
    // Without privileges, gid_map can be written only after setgroups is denied, so the order of
    // these calls matters.
    return WriteFile("/proc/self/setgroups", "deny") && WriteFile("/proc/self/uid_map", uidMap.c_str()) &&
           WriteFile("/proc/self/gid_map", gidMap.c_str());
}

}  // namespace

pid_t SpawnChild(const std::vector<std::string>& arguments, const ChildOptions& options)
{
    // The pointers refer to the caller's strings, and execvp needs the null at the end.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    // The parent leaves here with the id, or -1 if fork failed. The child goes on below and leaves
    // only through exec or _exit, which skips the exit handlers and buffers copied from the test.
    if (pid != 0)
        return pid;

    if (options.unprivileged && !EnterUserNamespace())
        _exit(126);
    // Set after the namespace change, which clears it: a test that dies without stopping its
    // helpers (a crash, a sanitizer's abort, the runner's kill on a timeout) takes them with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl, no signal would come any more; a changed parent id reveals
    // that.
    if (getppid() != parent)
        _exit(1);
    for (const auto& [name, value] : options.environment) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    const int null = open("/dev/null", O_RDWR);
    const int log =
        options.log.empty() ? -1 : open(options.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (null >= 0)
        dup2(null, STDIN_FILENO);
    if (log >= 0 || null >= 0) {
        dup2(log >= 0 ? log : null, STDOUT_FILENO);
        dup2(log >= 0 ? log : null, STDERR_FILENO);
    }
    int kept = options.keepFd;
    if (options.keepFd >= 0 && options.keepFdAs >= 0 && options.keepFdAs != options.keepFd) {
        // The duplicate doesn't inherit close-on-exec, so a pipe end opened with O_CLOEXEC
        // survives exec under its new number.
        dup2(options.keepFd, options.keepFdAs);
        kept = options.keepFdAs;
    }
    // Descriptors inherited from the test must not stay open in the helper: a stray pipe end would
    // hide the end of file from its reader.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != kept)
            close(fd);
    execvp(argv[0], argv.data());
    _exit(127);
}

bool ChildEnded(pid_t pid)
{
    return pid <= 0 || waitpid(pid, nullptr, WNOHANG) == pid;
}

std::string ReadReadyLine(int fd, pid_t writer, std::chrono::steady_clock::time_point deadline)
{
    std::string line;
    for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd waitFor{fd, POLLIN, 0};
        // Waits at most 100 ms at a time, so that a writer's end is noticed even while something
        // else holds the pipe open.
        const int ready = poll(&waitFor, 1, static_cast<int>(std::min<long long>(100, left)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (ready == 0) {
            if (writer > 0 && ChildEnded(writer))
                break;
            continue;
        }
        char c = 0;
        // Reading single bytes leaves whatever follows the newline in the pipe. At end of file an
        // unfinished line is dropped.
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return {};
}

void StopChild(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            // Clearing the caller's id makes a second StopChild do nothing.
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // SIGKILL can't be caught or ignored, so the wait without a time limit does end.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

}  // namespace testing_support
