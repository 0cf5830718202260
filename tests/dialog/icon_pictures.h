#pragma once

// What the icon tests compare: the icon file's own images, read by the test's own reader, and the
// pictures the dialog's icon gives where it is drawn, published or painted minimised.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "win/gdi.h"
#include "x11_probe.h"

using IconPixels = std::vector<std::uint32_t>;
using IconSize = std::pair<int, int>;  // width, height

// The icon file's images by size, 0xAARRGGBB with alpha 0 where the mask makes a pixel
// transparent.
std::map<IconSize, IconPixels> IconFileImages();

inline bool Opaque(std::uint32_t argb)
{
    return (argb >> 24) == 0xFF;
}

// What DrawIcon puts in a size x size top-down DIB section that first holds the marker
// everywhere; empty when it draws nothing.
IconPixels DrawnIntoBitmap(HICON icon, int size, std::uint32_t marker);

// The images of a _NET_WM_ICON property (CARDINAL/32: width, height, then width x height ARGB
// words, one image after another) into published. Fails the test, fatally where the rest cannot
// be read, where an image runs past the end, a size is there twice or words are left over; call it
// inside ASSERT_NO_FATAL_FAILURE.
void ReadNetWmIcon(const std::vector<unsigned long>& data, std::map<IconSize, IconPixels>& published);

// The width x height client area of a minimised dialog: the square icon's opaque pixels with
// their top-left corner at (iconX, iconY), the face colour everywhere else.
testing_x11::Block MinimisedPicture(const IconPixels& icon, int iconSide, int width, int height, int iconX, int iconY,
                                    std::uint32_t face);

// Fails the test for a window that did not come to show what was expected: saves both pictures as
// stem_shown.png and stem_expected.png and says where they first differ.
void ReportShownPicture(const testing_x11::Block& shown, const testing_x11::Block& expected, const std::string& stem);
