#pragma once

// The portal client's reads on their own, in the test's process: one private X server (the
// platform's display, whose layout bounds and maps the portal's picture) and one private session
// bus for a whole test binary, and stand-in portals on that bus started by each test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "portal/portal_failure.h"
#include "private_session_bus.h"

namespace portal_test {

// The X screen's size, and so the size of the whole-desktop picture the stand-in answers with.
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// Registers the server and the bus for the binary.
testing::Environment* UseServerAndBus();
testing_portal::PrivateSessionBus& Bus();

struct BlockRead {
    portal::Failure failure = portal::Failure::NoFailure;
    std::vector<std::uint32_t> pixels;  // the block's rows, top-down; all 0xdeadbeef unless read
    std::chrono::milliseconds took{0};
    int serves = 0;  // how often the wait served the display
};

// Reads the block at (x, y) through the portal, as the screen's device context does, with a
// serve that takes the display's events (onEvent sees each) and the stop given.
BlockRead ReadBlock(int x, int y, int width, int height, const std::function<bool()>& stop = {},
                    const std::function<void(const void* xEvent)>& onEvent = {});

// Whether the block read at (x, y) holds what the picture's pattern shows there.
testing::AssertionResult ShowsPattern(const BlockRead& read, int x, int y, int width, int height,
                                      std::uint32_t (*pattern)(int x, int y));

const char* FailureName(portal::Failure failure);

// How many descriptors the process has open now (the platform's display opened first, so that
// the count before a read is the count after it).
int OpenDescriptors();

}  // namespace portal_test
