#pragma once

// The program as a separate process, as a user starts it.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class ProgramProcess {
public:
    // Starts the program in folder with the arguments; stderr goes to a file. With display empty
    // the program gets no DISPLAY at all. The environment's variables (name, value) are set for it
    // over this process's own.
    ProgramProcess(const std::string& folder, const std::vector<std::string>& arguments, const std::string& display,
                   const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // Waits up to timeoutMs for the process to end; true and its wait status if it did.
    bool WaitForExit(int timeoutMs, int& status);
    bool Running();
    // The files the process has open, as /proc names them.
    std::vector<std::string> OpenFiles() const;
    std::string Stderr() const;

private:
    pid_t m_pid = -1;
    std::string m_stderrPath;
};
