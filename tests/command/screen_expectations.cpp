/*
 * Works out the pixels the screen should hold after a run and compares them with those read back.
 * A test takes a region from AroundBlock, reads it before and after the run, gives the first
 * reading to BlendedOver, and passes that result with the second reading to SameBlock. The same
 * region must go to each call, because it alone turns a position in a block into a screen
 * position.
 */
#include "screen_expectations.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "blend_rule.h"
#include "command_display.h"

namespace command_test {

namespace {

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(value));
    return text;
}

// A parameterised test has slashes in its names, which would read as directories in the output
// path, so they become underscores. With no test running the name is "outside".
std::string TestName()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "outside";
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// Compares the three colour channels and ignores byte 3. The limits stand in channel order, blue
// first, and a difference equal to its limit still passes.
bool Within(std::uint32_t expected, std::uint32_t actual, const Tolerance& tolerance)
{
    const int limits[3] = {tolerance.blue, tolerance.green, tolerance.red};
    for (int channel = 0; channel < 3; ++channel) {
        // Both sides become int first, since an unsigned subtraction would wrap when actual is the
        // larger.
        const int difference = static_cast<int>(testing_x11::Channel(expected, channel)) -
                               static_cast<int>(testing_x11::Channel(actual, channel));
        if (std::abs(difference) > limits[channel])
            return false;
    }
    return true;
}

}  // namespace

// For a 700 x 520 block with margin 8 on a 640 x 480 screen, left and top are 92, right and bottom
// stop at 640 and 480, and the region is 548 x 388. A block wholly past an edge gives a size of 0,
// not a negative one.
Region AroundBlock(const testing_x11::Probe& probe, int width, int height, int margin)
{
    const int left = std::max(0, kBlockX - margin), top = std::max(0, kBlockY - margin);
    const int right = std::min(probe.ScreenWidth(), kBlockX + width + margin);
    const int bottom = std::min(probe.ScreenHeight(), kBlockY + height + margin);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

testing_x11::Block Read(const testing_x11::Probe& probe, const Region& region)
{
    return probe.ReadScreen(region.x, region.y, region.width, region.height);
}

testing_x11::Block BlendedOver(const TgaPicture& picture, const testing_x11::Block& before, const Region& region)
{
    // Starting from a copy leaves each pixel outside the block as it was.
    testing_x11::Block expected = before;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) {
            // With region.x at 92, column 0 gives -8 and is skipped, and column 8 is the block's
            // first.
            const int inBlockX = region.x + x - kBlockX, inBlockY = region.y + y - kBlockY;
            if (inBlockX < 0 || inBlockY < 0 || inBlockX >= picture.width || inBlockY >= picture.height)
                continue;
            // The screen has no byte 3 to keep: the probe reads it as 0 and the rule keeps it 0.
            expected.pixels[static_cast<std::size_t>(y * before.width + x)] =
                ExpectedBlendPixel(picture.ShownAt(inBlockX, inBlockY), before.At(x, y)) & 0x00FFFFFFu;
        }
    return expected;
}

testing::AssertionResult SameBlock(const testing_x11::Block& expected, const testing_x11::Block& actual,
                                   const Region& region, Tolerance tolerance)
{
    // The loops below index both blocks with the same coordinates, so the sizes must agree first.
    if (expected.width != actual.width || expected.height != actual.height)
        return testing::AssertionFailure() << "the blocks differ in size: expected " << expected.width << " x "
                                           << expected.height << ", read " << actual.width << " x " << actual.height;
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (!Within(expected.At(x, y), actual.At(x, y), tolerance)) {
                // Only the first mismatch in row order is kept, while the count goes on over the
                // whole block.
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
    if (differing == 0)
        return testing::AssertionSuccess();
    const std::string base = OutputPath(TestName());
    testing_x11::SavePng(base + ".expected.png", expected);
    testing_x11::SavePng(base + ".actual.png", actual);
    return testing::AssertionFailure() << differing << " pixels differ; the first at (" << firstX << ", " << firstY
                                       << ") of the " << region.width << " x " << region.height << " region at ("
                                       << region.x << ", " << region.y << "): expected "
                                       << Hex(expected.At(firstX, firstY)) << ", read "
                                       << Hex(actual.At(firstX, firstY)) << "; both saved as " << base
                                       << ".{expected,actual}.png";
}

}  // namespace command_test
