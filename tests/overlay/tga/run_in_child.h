#pragma once

#include <functional>

// Runs body in a forked child process, for what must not touch this process (resource limits,
// dropped privileges). The child ends with _exit(body()), so it runs no test framework code.
// Returns the child's exit status, or -1 if it did not exit normally (crashed, killed).
int RunInChild(const std::function<int()>& body);
