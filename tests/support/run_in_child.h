#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>

// Runs body in a forked child process, for what must not touch this process (resource limits,
// dropped privileges, a platform that may hang). The child ends with _exit(body()), so it runs no
// test framework code. Returns the child's exit status, -1 if it did not exit normally (crashed,
// killed), or -2 if it had not ended within the bound and was killed.
int RunInChild(const std::function<int()>& body, std::chrono::milliseconds bound = std::chrono::hours(1));

// Waits for the child to end, for at most the bound; false when it has not, and is still running.
// status, when given, receives its wait status once it is reaped, and is left alone when it
// cannot be waited for at all (true then: nothing of it is left to wait for).
bool WaitForChild(pid_t child, std::chrono::milliseconds bound, int* status = nullptr);
