/*
 * Forks and executes the program under test, then follows it through waitpid and /proc. The state
 * the methods share is m_pid: positive while the child has not been reaped, -1 once Running or
 * WaitForExit has reaped it or if fork failed, so no later call signals a process number that may
 * be in use again. Only WaitForExit hands out the wait status; if Running reaps the child first,
 * the status is gone and WaitForExit returns false.
 */
#include "program_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

ProgramProcess::ProgramProcess(const std::string& folder, const std::vector<std::string>& arguments,
                               const std::string& display,
                               const std::vector<std::pair<std::string, std::string>>& environment)
    : m_stderrPath(folder + "/stderr.txt")
{
    std::vector<std::string> argv = {QUARRIN_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_pid = fork();
    if (m_pid != 0)
        return;
    // From here on only the child runs. It leaves through _exit, so that it neither returns into
    // the test nor flushes stdio buffers copied from the parent.
    if (chdir(folder.c_str()) != 0)
        _exit(126);
    const int err = open(m_stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0)
        dup2(err, STDERR_FILENO);
    if (display.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", display.c_str(), 1);
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    // execv wants a null-terminated array of mutable pointers; these point into argv, which must
    // not change from here on.
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    _exit(127);
}

ProgramProcess::~ProgramProcess()
{
    int status = 0;
    if (Running()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
}

bool ProgramProcess::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    const pid_t result = waitpid(m_pid, &status, WNOHANG);
    if (result == m_pid) {
        m_pid = -1;
        return false;
    }
    return result == 0;
}

bool ProgramProcess::WaitForExit(int timeoutMs, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_pid > 0) {
        const pid_t result = waitpid(m_pid, &status, WNOHANG);
        if (result == m_pid) {
            m_pid = -1;
            return true;
        }
        // Checked after waitpid, so even a timeout of 0 looks once.
        if (result < 0 || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

std::vector<std::string> ProgramProcess::OpenFiles() const
{
    std::vector<std::string> files;
    const std::string folder = "/proc/" + std::to_string(m_pid) + "/fd";
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return files;
    while (dirent* entry = readdir(directory)) {
        const std::string path = folder + "/" + entry->d_name;
        char target[4096];
        // readlink adds no terminator, hence the explicit length; "." and ".." are no links and
        // fail here.
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length > 0)
            files.emplace_back(target, static_cast<std::size_t>(length));
    }
    closedir(directory);
    return files;
}

std::string ProgramProcess::Stderr() const
{
    std::ifstream in(m_stderrPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
