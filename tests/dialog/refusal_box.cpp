/*
 * Finds the box by polling the X server for top-level windows with its caption, the first match
 * standing for it.
 */
#include "refusal_box.h"

#include <vector>

#include "test_tga_file.h"

bool WriteRefusedImage()
{
    return WriteTestTga(10, 2, 2, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80808080u});
}

Window WaitForBox(testing_x11::Probe& p)
{
    Window box = 0;
    p.WaitFor([&] {
        const std::vector<Window> found = p.FindTopLevels(kBoxCaption);
        box = found.empty() ? 0 : found.front();
        return box != 0 && p.IsShown(box) && p.FocusWindow() == box;
    });
    // After a timeout box still holds the last poll's find, perhaps a window not yet shown.
    return box != 0 && p.IsShown(box) ? box : 0;
}

bool BoxIsGone(testing_x11::Probe& p)
{
    return p.WaitFor([&] { return p.FindTopLevels(kBoxCaption).empty(); });
}
