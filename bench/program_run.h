#pragma once

// The program as a user starts it, for a benchmark: a process of its own in a folder with its
// test.tga, on the display named, pressed through XTest by the bench's probe.

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "x11_probe.h"

namespace bench_x11 {

class ProgramRun {
public:
    ProgramRun(const std::string& folder, const std::string& display);
    ~ProgramRun();  // ends the program if it still runs
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Started() const { return m_pid > 0; }
    // When the process was started (steady clock, ns).
    std::int64_t StartedNs() const { return m_started; }
    // Waits until the dialog is shown with its three buttons, for at most boundMs; the time it was
    // seen, or -1. Finds the Test button.
    std::int64_t WaitForDialog(const testing_x11::Probe& probe, int boundMs);
    // Puts the pointer on Test and holds the button down (the button shows itself pressed).
    void PressDown(const testing_x11::Probe& probe) const;
    // Lets the button go, which is the click; the time just before, when the press begins.
    std::int64_t Release(const testing_x11::Probe& probe) const;

private:
    pid_t m_pid = -1;
    std::int64_t m_started = 0;
    int m_testX = 0, m_testY = 0;
};

}  // namespace bench_x11
