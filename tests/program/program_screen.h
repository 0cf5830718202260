#pragma once

// What the program tests put on the screen under the program and what they expect to find there:
// the desktop they paint, the pictures they give it as test.tga, what a press makes of a picture
// over what the screen showed, and the dialog with its buttons.

#include <cstdint>
#include <vector>

#include "x11_probe.h"

namespace program_test {

// The desktop the tests paint on the root: neighbouring pixels all differ.
std::uint32_t DesktopPattern(int x, int y);

// A 32-bit picture as test.tga holds it: B, G, R, A pixels, the first row the bottom of the picture.
struct FileImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    // A picture whose pixels all differ and whose alpha is 0 in the first column, 255 in the
    // second and spread over the rest; alphaSeed moves the spread.
    static FileImage Mixed(int width, int height, unsigned alphaSeed = 0);

    // What the screen shows once the picture is blended over before, read where it is drawn.
    testing_x11::Block Over(const testing_x11::Block& before) const;
};

// Whether the middle of a button, as read from the screen, holds dark text.
bool ShowsText(const testing_x11::Block& middle);

// Waits for the program's one dialog ("Quarrin") to be shown with its three buttons; 0 when it does
// not come in time.
Window WaitForDialog(testing_x11::Probe& probe, int timeoutMs);

// The screen overlays the program shows: the root's children of the overlay's name.
std::vector<Window> ScreenOverlays(const testing_x11::Probe& probe);

// The dialog's buttons where the server has them, on the root: Test on the left, OK above Cancel
// on the right.
struct DialogButtons {
    testing_x11::Geometry test, ok, cancel;
};
DialogButtons ButtonsOf(const testing_x11::Probe& probe, Window dialog);

}  // namespace program_test
