/*
 * Works out the pixels a test expects on the screen and finds the program's windows through a
 * probe. Mixed makes a picture, and Over blends it onto a block read before the press; its result
 * can be passed to Over again for a second press. The window helpers ask the server afresh at each
 * call and keep nothing.
 */
#include "program_screen.h"

#include <algorithm>

#include "blend_rule.h"

namespace program_test {

using testing_x11::Block;
using testing_x11::Geometry;

std::uint32_t DesktopPattern(int x, int y)
{
    // At (100, 100) the bytes are 700 & 0xFF = 188, 300 & 0xFF = 44 and 100 ^ 100 = 0, giving
    // 0x002CBC.
    return static_cast<std::uint32_t>((x * 7) & 0xFF) | (static_cast<std::uint32_t>((y * 3) & 0xFF) << 8) |
           (static_cast<std::uint32_t>((x ^ y) & 0xFF) << 16);
}

FileImage FileImage::Mixed(int width, int height, unsigned alphaSeed)
{
    FileImage image;
    image.width = width;
    image.height = height;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const auto i = static_cast<unsigned>(row * width + column);
            // With width 24 and seed 0, row 1, column 2 has i = 26 and alpha 962 % 256 = 194.
            const unsigned alpha = column == 0 ? 0 : column == 1 ? 255 : (i * 37 + alphaSeed) % 256;
            image.pixels.push_back(((i * 11) & 0xFF) | (((i * 5 + 40) & 0xFF) << 8) | (((255 - i) & 0xFF) << 16) |
                                   (alpha << 24));
        }
    return image;
}

Block FileImage::Over(const Block& before) const
{
    // before must have this picture's width and height, since both are indexed with the same row
    // length.
    Block after = before;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const int screenRow = height - 1 - row;  // the first file row is drawn at the bottom
            const std::size_t at = static_cast<std::size_t>(screenRow * width + column);
            after.pixels[at] =
                ExpectedBlendPixel(pixels[static_cast<std::size_t>(row * width + column)], before.pixels[at]) &
                0x00FFFFFFu;
        }
    return after;
}

bool ShowsText(const Block& middle)
{
    return std::count_if(middle.pixels.begin(), middle.pixels.end(),
                         [](std::uint32_t pixel) { return testing_x11::Channel(pixel, 1) < 60; }) > 5;
}

Window WaitForDialog(testing_x11::Probe& probe, int timeoutMs)
{
    Window dialog = 0;
    const bool shown = probe.WaitFor(
        [&] {
            const auto found = probe.FindTopLevels("Quarrin");
            dialog = found.size() == 1 ? found.front() : 0;
            return dialog != 0 && probe.IsShown(dialog) && probe.Children(dialog).size() == 3;
        },
        timeoutMs);
    // After a timeout dialog may still hold a window that was not shown or lacked its three
    // children, so it counts only when shown is true.
    return shown ? dialog : 0;
}

DialogButtons ButtonsOf(const testing_x11::Probe& probe, Window dialog)
{
    std::vector<Geometry> buttons;
    for (Window child : probe.Children(dialog))
        buttons.push_back(probe.GeometryOf(child));
    // Keeps the three indexes below valid whatever number of children the dialog has.
    buttons.resize(3);
    // Test comes first by its smaller x; OK and Cancel must share the same x for y to put OK
    // before Cancel.
    std::sort(buttons.begin(), buttons.end(),
              [](const Geometry& a, const Geometry& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return {buttons[0], buttons[1], buttons[2]};
}

std::vector<Window> ScreenOverlays(const testing_x11::Probe& probe)
{
    std::vector<Window> found;
    for (Window child : probe.RootChildren())
        if (probe.NameOf(child) == "Quarrin screen overlay")
            found.push_back(child);
    return found;
}

}  // namespace program_test
