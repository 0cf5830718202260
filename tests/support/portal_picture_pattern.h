#pragma once

// The pictures the stand-in portal answers with, as the tests expect to read them: every pixel
// of a picture of the whole desktop told apart from its neighbours, and a second pattern unlike
// the first for pictures nobody should take.

#include <cstdint>

namespace testing_portal {

inline std::uint32_t PortalPattern(int x, int y)
{
    return static_cast<std::uint32_t>(((x * 7 + y * 3) & 0xff) << 16 | ((x ^ (y * 5)) & 0xff) << 8 |
                                      ((y * 11 + x) & 0xff));
}

inline std::uint32_t ForgedPattern(int x, int y)
{
    return ~PortalPattern(x, y) & 0x00ffffffu;
}

}  // namespace testing_portal
