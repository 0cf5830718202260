#pragma once

// The monitors of the X screen as RandR says: what they are called and where they are. On
// XWayland there is one output per Wayland output, named XWAYLAND and a number, at its place in
// the desktop's layout, in X pixels.

#include <string>
#include <vector>

namespace x11 {

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The outputs that show something; empty when RandR is not there or says nothing.
std::vector<ScreenArea> ActiveOutputs();

// The names RandR gives the screen's outputs, connected or not; empty when RandR is not there.
std::vector<std::string> OutputNames();

// The smallest area holding every output; the whole screen when there are none.
ScreenArea LayoutBounds(const std::vector<ScreenArea>& outputs, int screenWidth, int screenHeight);

}  // namespace x11
