#pragma once

// The monitors of the X screen as RandR says: what they are called and where they are. On
// XWayland there is one output per Wayland output, named XWAYLAND and a number, at its place in
// the desktop's layout, in X pixels.

#include <string>
#include <vector>

namespace x11 {

struct Connection;

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The outputs that show something, as they are now; empty when RandR is not there or says
// nothing.
std::vector<ScreenArea> ActiveOutputs(Connection& c);

// The names RandR gives the screen's outputs, connected or not, as the connection found them;
// empty when RandR is not there. Gathered in two steps of the connection's opening: RandR's
// version and screen resources with its other questions, then each output's name once those have
// come.
void AskAboutOutputs(Connection& c);
void AskOutputNames(Connection& c);
std::vector<std::string> OutputNames(Connection& c);

// The smallest area holding every output; the whole screen when there are none.
ScreenArea LayoutBounds(const std::vector<ScreenArea>& outputs, int screenWidth, int screenHeight);

}  // namespace x11
