#pragma once

// The names of the server's input devices (XInput), asked once as the connection opens: XWayland
// names those it makes for its seat as no other server does. Empty without XInput.

#include <string>
#include <vector>

namespace x11 {

struct Connection;

// Sends the question; needs XInput's answer.
void AskInputDeviceNames(Connection& c);

// The answer (waited for only when it has not come yet).
std::vector<std::string> InputDeviceNames(Connection& c);

}  // namespace x11
