/*
 * Asks RandR through Xlib which monitors the screen has, waiting for each answer before the next
 * question, and turns the replies into areas or names. Both queries share one helper for the
 * version check and the resource list, and hold an ErrorTrap around the whole exchange. One
 * refused request empties the result. LayoutBounds talks to no server and only does arithmetic on
 * such a list.
 */
#include "x11/connection/x11_output_layout.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"

namespace x11 {

namespace {

struct ResourcesFree {
    void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
using ScreenResources = std::unique_ptr<XRRScreenResources, ResourcesFree>;

// RandR's screen resources as they are now, without asking the server to probe its monitors
// again; null where the server has no RandR 1.3 (which that request is part of).
ScreenResources CurrentScreenResources(const Connection& c)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // The order matters: the version is asked only once the extension is known to be there. 1.2 is
    // turned away, 1.3 and 2.0 pass.
    if (!XRRQueryExtension(c.display, &eventBase, &errorBase) || !XRRQueryVersion(c.display, &major, &minor) ||
        major < 1 || (major == 1 && minor < 3))
        return nullptr;
    return ScreenResources(XRRGetScreenResourcesCurrent(c.display, c.root));
}

}  // namespace

std::vector<ScreenArea> ActiveOutputs()
{
    std::vector<ScreenArea> outputs;
    Connection& c = Open();
    ErrorTrap trap(c.display);
    const ScreenResources resources = CurrentScreenResources(c);
    if (resources == nullptr)
        return outputs;
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(c.display, resources.get(), resources->crtcs[i]);
        if (crtc == nullptr)
            continue;
        // A CRTC that is switched off has mode 0 and would add an empty area.
        if (crtc->mode != 0 && crtc->noutput > 0 && crtc->width > 0 && crtc->height > 0)
            outputs.push_back({crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height)});
        XRRFreeCrtcInfo(crtc);
    }
    // A list with one monitor missing would give bounds that are too small, so a partial answer is
    // dropped.
    if (trap.Failed())
        outputs.clear();
    return outputs;
}

std::vector<std::string> OutputNames()
{
    std::vector<std::string> names;
    Connection& c = Open();
    ErrorTrap trap(c.display);
    const ScreenResources resources = CurrentScreenResources(c);
    if (resources == nullptr)
        return names;
    for (int i = 0; i < resources->noutput; ++i) {
        if (XRROutputInfo* output = XRRGetOutputInfo(c.display, resources.get(), resources->outputs[i])) {
            // The length comes from the reply; a negative one, cast to size_t, would become
            // enormous, hence the clamp to 0.
            names.emplace_back(output->name, static_cast<std::size_t>(std::max(0, output->nameLen)));
            XRRFreeOutputInfo(output);
        }
    }
    if (trap.Failed())
        names.clear();
    return names;
}

ScreenArea LayoutBounds(const std::vector<ScreenArea>& outputs, int screenWidth, int screenHeight)
{
    if (outputs.empty())
        return {0, 0, screenWidth, screenHeight};
    int left = outputs[0].x, top = outputs[0].y;
    int right = left + outputs[0].width, bottom = top + outputs[0].height;
    // Edges are compared, not sizes: 1920x1080 at (0,0) and 1280x1024 at (1920,0) give right 3200
    // and bottom 1080.
    for (const ScreenArea& output : outputs) {
        left = std::min(left, output.x);
        top = std::min(top, output.y);
        right = std::max(right, output.x + output.width);
        bottom = std::max(bottom, output.y + output.height);
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace x11
