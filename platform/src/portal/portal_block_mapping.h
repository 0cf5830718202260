#pragma once

// Which pixel of the portal's picture of the whole desktop shows a pixel of the X screen.

#include "portal/portal_picture.h"
#include "x11/display/x11_output_layout.h"

namespace portal {

class BlockMapping {
public:
    // layout: the outputs' bounds in X pixels; the picture shows that area.
    BlockMapping(const x11::ScreenArea& layout, int pictureWidth, int pictureHeight);
    // The picture pixel for the X pixel at (x, y); outside the picture when the picture does not
    // reach there.
    int PictureX(int x) const;
    int PictureY(int y) const;
    // Whether every pixel of the block has its picture pixel.
    bool Covers(int x, int y, int width, int height) const;

private:
    x11::ScreenArea m_layout;
    int m_pictureWidth, m_pictureHeight;
    int m_whole = 0;  // a whole-number scale, or 0
    double m_scaleX = 1, m_scaleY = 1;
};

}  // namespace portal
