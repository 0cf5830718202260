#include "portal/portal_block_mapping.h"

#include <cmath>
#include <cstdlib>

namespace portal {

// XWayland gives an X program the desktop's layout in logical pixels; the portal's picture shows
// the same layout in output pixels, every output drawn at the largest output scale (the wlroots
// back end's picture is grim's). So the picture is the X layout magnified by one factor, and an X
// pixel at (x, y) is the picture's pixel group at ((x - left) * s, (y - top) * s):
// - with a whole-number scale (1, 2, 3) the mapping is exact, and the group's top-left pixel is
//   the X pixel as drawn (an X window is magnified, so the whole group holds its colour);
// - with a fractional scale (1.25, 1.5) or outputs of different scales, X pixels do not fall on
//   whole picture pixels, or the compositor resampled the smaller outputs: the nearest picture
//   pixel to each X pixel's centre is taken, and the block read is close to, not exactly, what an
//   X program drew there;
// - a picture whose shape is not the layout's (a desktop that pictures one output only, or
//   crops) is taken at one picture pixel per X pixel from the layout's corner, and must reach the
//   whole block.
BlockMapping::BlockMapping(const x11::ScreenArea& layout, int pictureWidth, int pictureHeight)
    : m_layout(layout), m_pictureWidth(pictureWidth), m_pictureHeight(pictureHeight)
{
    if (layout.width <= 0 || layout.height <= 0)
        return;
    const double sx = static_cast<double>(pictureWidth) / layout.width;
    const double sy = static_cast<double>(pictureHeight) / layout.height;
    // The same shape, to within the rounding of one output pixel on each side.
    const bool sameShape = sx >= 1 && sy >= 1 && std::abs(sx - sy) * std::max(layout.width, layout.height) <= 2 * sx;
    if (!sameShape)
        return;
    m_scaleX = sx;
    m_scaleY = sy;
    if (pictureWidth % layout.width == 0 && pictureHeight % layout.height == 0 &&
        pictureWidth / layout.width == pictureHeight / layout.height)
        m_whole = pictureWidth / layout.width;
}

int BlockMapping::PictureX(int x) const
{
    const int from = x - m_layout.x;
    if (m_whole > 0)
        return from * m_whole;
    return static_cast<int>(std::floor((from + 0.5) * m_scaleX));
}

int BlockMapping::PictureY(int y) const
{
    const int from = y - m_layout.y;
    if (m_whole > 0)
        return from * m_whole;
    return static_cast<int>(std::floor((from + 0.5) * m_scaleY));
}

bool BlockMapping::Covers(int x, int y, int width, int height) const
{
    if (width <= 0 || height <= 0)
        return true;
    return PictureX(x) >= 0 && PictureY(y) >= 0 && PictureX(x + width - 1) < m_pictureWidth &&
           PictureY(y + height - 1) < m_pictureHeight;
}

}  // namespace portal
