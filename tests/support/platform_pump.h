#pragma once

// Running the platform's message queue from a test, where no modal loop runs it.

#include <functional>

namespace testing_x11 {

// Waits for the server to handle every request of the platform so far, then dispatches every
// message waiting.
void PumpPending();

// Pumps until the condition holds (true) or the time runs out (false).
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

}  // namespace testing_x11
