/*
 * Tells whether the X screen is plain, composited or XWayland. CurrentScreenKind() returns a
 * forced kind if one is set; otherwise GatherScreenFacts() collects the evidence and
 * DecideScreenKind() judges it without asking the server. Output names and the environment are
 * read once and kept, while the compositor's selection is looked up on every call.
 */
#include "x11/x11_screen_kind.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "x11/x11_connection.h"
#include "x11/x11_error_trap.h"

namespace x11 {

namespace {

std::optional<ScreenKind> g_forced;

bool IsXWaylandOutputName(const std::string& name)
{
    constexpr std::string_view kPrefix = "XWAYLAND";
    // The name must be longer than the prefix, since all_of is true for an empty range. XWAYLAND0
    // passes; XWAYLAND and XWAYLAND-1 do not.
    if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kPrefix.size()), name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::vector<std::string> OutputNames(Display* display, Window root)
{
    std::vector<std::string> names;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // XRRGetScreenResourcesCurrent came with RandR 1.3; an older server gives no names.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) || major < 1 ||
        (major == 1 && minor < 3))
        return names;
    ErrorTrap trap(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr)
        return names;
    for (int i = 0; i < resources->noutput; ++i) {
        if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i])) {
            names.emplace_back(output->name, static_cast<std::size_t>(std::max(0, output->nameLen)));
            XRRFreeOutputInfo(output);
        }
    }
    XRRFreeScreenResources(resources);
    // After an error the list may be partial, so it is treated as unknown.
    if (trap.Failed())
        names.clear();
    return names;
}

bool CompositorSelectionOwned(const Connection& c)
{
    // Interned once: the selection's name does not change while the connection lasts.
    static const Atom selection = [&] {
        // The name carries the screen number: _NET_WM_CM_S0 for screen 0.
        const std::string name = "_NET_WM_CM_S" + std::to_string(c.screen);
        return XInternAtom(c.display, name.c_str(), False);
    }();
    // Asked afresh each time, as a compositor can start or stop while the program runs.
    return XGetSelectionOwner(c.display, selection) != 0;
}

bool WaylandDisplaySet()
{
    const char* value = std::getenv("WAYLAND_DISPLAY");
    return value != nullptr && *value != '\0';
}

// What does not change while the connection lasts: the server is XWayland or it is not.
const ScreenFacts& ServerFacts()
{
    static const ScreenFacts facts = [] {
        Connection& c = Open();
        ScreenFacts gathered;
        gathered.outputNames = OutputNames(c.display, c.root);
        gathered.waylandDisplaySet = WaylandDisplaySet();
        return gathered;
    }();
    return facts;
}

}  // namespace

ScreenKind DecideScreenKind(const ScreenFacts& facts)
{
    // Output names weigh most. WAYLAND_DISPLAY counts only when there are none: with HDMI-1 listed
    // and the variable set, the compositor selection still decides between Composited and PlainX.
    if (std::any_of(facts.outputNames.begin(), facts.outputNames.end(), IsXWaylandOutputName))
        return ScreenKind::XWayland;
    if (facts.outputNames.empty() && facts.waylandDisplaySet)
        return ScreenKind::XWayland;
    return facts.compositorSelectionOwned ? ScreenKind::Composited : ScreenKind::PlainX;
}

ScreenFacts GatherScreenFacts()
{
    // A copy, so that the changing selection fact is not written into the kept ones.
    ScreenFacts facts = ServerFacts();
    facts.compositorSelectionOwned = CompositorSelectionOwned(Open());
    return facts;
}

ScreenKind CurrentScreenKind()
{
    // A forced kind is returned before any fact is gathered, so no connection is opened for it.
    if (g_forced)
        return *g_forced;
    return DecideScreenKind(GatherScreenFacts());
}

void ForceScreenKind(ScreenKind kind)
{
    g_forced = kind;
}

void ClearForcedScreenKind()
{
    g_forced.reset();
}

const char* ScreenKindName(ScreenKind kind)
{
    switch (kind) {
    case ScreenKind::PlainX: return "a plain X screen";
    case ScreenKind::Composited: return "a composited X screen";
    case ScreenKind::XWayland: return "XWayland";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

}  // namespace x11
