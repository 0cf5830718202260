/*
 * Turns RandR's CRTCs into rectangles on the X screen and finds the box round them.
 * ActiveOutputs() asks the server; LayoutBounds() only computes, and takes an empty list to mean
 * the whole screen.
 */
#include "x11/x11_output_layout.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "x11/x11_connection.h"
#include "x11/x11_error_trap.h"

namespace x11 {

std::vector<ScreenArea> ActiveOutputs()
{
    std::vector<ScreenArea> outputs;
    Connection& c = Open();
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(c.display, &eventBase, &errorBase))
        return outputs;
    ErrorTrap trap(c.display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(c.display, c.root);
    if (resources == nullptr)
        return outputs;
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(c.display, resources, resources->crtcs[i]);
        if (crtc == nullptr)
            continue;
        // A CRTC without a mode or outputs shows nothing. Outputs mirrored on one CRTC give a
        // single area.
        if (crtc->mode != 0 && crtc->noutput > 0 && crtc->width > 0 && crtc->height > 0)
            outputs.push_back({crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height)});
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    // An error in any request drops the whole list, rather than leave part of a layout.
    if (trap.Failed())
        outputs.clear();
    return outputs;
}

ScreenArea LayoutBounds(const std::vector<ScreenArea>& outputs, int screenWidth, int screenHeight)
{
    if (outputs.empty())
        return {0, 0, screenWidth, screenHeight};
    // 1920x1080 at (0, 200) and 1280x1024 at (1920, 0) give {0, 0, 3200, 1280}.
    int left = outputs[0].x, top = outputs[0].y;
    int right = left + outputs[0].width, bottom = top + outputs[0].height;
    for (const ScreenArea& output : outputs) {
        left = std::min(left, output.x);
        top = std::min(top, output.y);
        right = std::max(right, output.x + output.width);
        bottom = std::max(bottom, output.y + output.height);
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace x11
