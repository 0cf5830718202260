#pragma once

// What the screen should show around the block at (100, 100) after the command, from the blend
// rule stated plainly (blend_rule.h), and comparisons that explain a mismatch.

#include <gtest/gtest.h>

#include <string>

#include "tga_picture.h"
#include "x11_probe.h"

namespace command_test {

// The screen point the command copies from and draws back to.
inline constexpr int kBlockX = 100;
inline constexpr int kBlockY = 100;

struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};

// The block of a picture's size at (100, 100) widened by margin on every side, clipped to the
// screen of the probe.
Region AroundBlock(const testing_x11::Probe& probe, int width, int height, int margin);
testing_x11::Block Read(const testing_x11::Probe& probe, const Region& region);

// What the region shows once the picture has been blended over before (what it showed): inside the
// block each screen pixel follows the rule with the picture's pixel meant for that place, the
// first file row at the bottom; outside the block nothing changes.
testing_x11::Block BlendedOver(const TgaPicture& picture, const testing_x11::Block& before, const Region& region);

// Per channel (blue, green, red), how far a pixel may be from the expected one.
struct Tolerance {
    int blue = 0, green = 0, red = 0;
};

// Equal within the tolerance. On a mismatch: the first differing pixel with its screen position,
// how many differ, and both blocks saved as PNG in the build tree under the test's name.
testing::AssertionResult SameBlock(const testing_x11::Block& expected, const testing_x11::Block& actual,
                                   const Region& region, Tolerance tolerance = {});

}  // namespace command_test
