#pragma once

// A screen for the command's message boxes: the root filled with a known pattern and a large owner
// window, so that the box (centred over it) leaves parts of the owner to click and look at, and
// stays clear of the block at (100, 100), where nothing may be drawn.

#include <gtest/gtest.h>

#include <memory>

#include "command_display.h"
#include "owner_window.h"
#include "screen_expectations.h"
#include "tga_header.h"

namespace command_test {

class BoxTest : public testing::Test {
protected:
    static constexpr int kOwnerX = 200, kOwnerY = 150, kOwnerWidth = 400, kOwnerHeight = 300;

    void SetUp() override;
    void TearDown() override;

    testing_x11::Probe& probe = CommandDisplay::Probe();
    std::unique_ptr<OwnerWindow> owner;
    TgaHeader header{};
};

}  // namespace command_test
