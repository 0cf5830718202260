#pragma once

// A screen to run the command on: the root filled with a known pattern, and a window of ours over
// part of the block at (100, 100), which also owns any message box.

#include <gtest/gtest.h>

#include <memory>

#include "command_display.h"
#include "owner_window.h"
#include "screen_expectations.h"
#include "tga_header.h"

namespace command_test {

// The root's pattern: every pixel differs from its neighbours in each channel.
std::uint32_t DesktopPattern(int x, int y);

class ScreenTest : public testing::Test {
protected:
    // The owner's client area: it covers the right and lower part of small blocks at (100, 100).
    static constexpr int kOwnerX = 130, kOwnerY = 120, kOwnerWidth = 200, kOwnerHeight = 80;

    void SetUp() override;
    void TearDown() override;

    // Runs the command once; a message box it shows is closed and fails the test.
    void RunCommand();

    testing_x11::Probe& probe = CommandDisplay::Probe();
    std::unique_ptr<OwnerWindow> owner;
    TgaHeader header{};
};

}  // namespace command_test
