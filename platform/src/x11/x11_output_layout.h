#pragma once

// Where the monitors are on the X screen, as RandR says: on XWayland, one output per Wayland
// output, at its place in the desktop's layout, in X pixels.

#include <vector>

namespace x11 {

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The outputs that show something; empty when RandR is not there or says nothing.
std::vector<ScreenArea> ActiveOutputs();

// The smallest area holding every output; the whole screen when there are none.
ScreenArea LayoutBounds(const std::vector<ScreenArea>& outputs, int screenWidth, int screenHeight);

}  // namespace x11
