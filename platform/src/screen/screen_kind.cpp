/*
 * Sorts the display into XWayland, composited or plain X. Facts about the server are gathered once
 * and shared by the gathering and deciding functions, while the compositor selection is asked for
 * anew, since its owner can come and go. A forced kind comes before all of this in
 * CurrentScreenKind, which otherwise settles the XWayland question at its first unforced call and
 * keeps that answer.
 */
#include "screen/screen_kind.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "x11/connection/x11_connection.h"
#include "x11/display/x11_input_devices.h"
#include "x11/display/x11_output_layout.h"
#include "x11/display/x11_selection_owners.h"
#include "x11/connection/x11_server_extensions.h"

namespace screen {

namespace {

// Only CurrentScreenKind heeds this; DecideScreenKind and GatherScreenFacts still go by the facts.
std::optional<ScreenKind> g_forced;

bool IsXWaylandOutputName(const std::string& name)
{
    constexpr std::string_view kPrefix = "XWAYLAND";
    // At least one character must follow the prefix, because all_of accepts an empty range:
    // XWAYLAND0 passes, XWAYLAND alone does not.
    if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kPrefix.size()), name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// "xwayland-", a kind of device (letters, dashes, spaces: "pointer", "relative-pointer", "tablet
// stylus"), a colon and a number.
bool IsXWaylandDeviceName(const std::string& name)
{
    constexpr std::string_view kPrefix = "xwayland-";
    // In "xwayland-pointer:12" the colon is at 16 and the prefix is 9 long, leaving "pointer" and
    // "12" to check. An earlier colon would fall in the kind and fail there.
    const std::size_t colon = name.rfind(':');
    if (name.compare(0, kPrefix.size(), kPrefix) != 0 || colon == std::string::npos || colon <= kPrefix.size() ||
        colon + 1 == name.size())
        return false;
    // isdigit is undefined for negative values, which a plain char can hold, hence the cast.
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    const auto kindLetter = [](char c) { return (c >= 'a' && c <= 'z') || c == '-' || c == ' '; };
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kPrefix.size()),
                       name.begin() + static_cast<std::ptrdiff_t>(colon), kindLetter) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(colon + 1), name.end(), digit);
}

bool WaylandDisplaySet()
{
    const char* value = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as not set.
    return value != nullptr && *value != '\0';
}

// What does not change while the connection lasts: the server is XWayland or it is not.
const ScreenFacts& ServerFacts()
{
    static const ScreenFacts facts = [] {
        x11::Connection& c = x11::Open();
        ScreenFacts gathered;
        gathered.outputNames = x11::OutputNames(c);
        gathered.waylandDisplaySet = WaylandDisplaySet();
        gathered.xwaylandExtension = x11::HasXWaylandExtension(c);
        gathered.inputDeviceNames = x11::InputDeviceNames(c);
        return gathered;
    }();
    return facts;
}

}  // namespace

ScreenKind DecideScreenKind(const ScreenFacts& facts)
{
    // The XWayland signs come before the compositor, so an owned selection cannot turn an XWayland
    // server into a composited screen.
    if (facts.xwaylandExtension)
        return ScreenKind::XWayland;
    if (std::any_of(facts.outputNames.begin(), facts.outputNames.end(), IsXWaylandOutputName))
        return ScreenKind::XWayland;
    if (std::any_of(facts.inputDeviceNames.begin(), facts.inputDeviceNames.end(), IsXWaylandDeviceName))
        return ScreenKind::XWayland;
    // The variable describes the environment, not the server, so it decides only when the server
    // names no outputs.
    if (facts.outputNames.empty() && facts.waylandDisplaySet)
        return ScreenKind::XWayland;
    return facts.compositorSelectionOwned ? ScreenKind::Composited : ScreenKind::PlainX;
}

ScreenFacts GatherScreenFacts()
{
    // A copy, so the selection's momentary state never enters the facts kept for the process.
    ScreenFacts facts = ServerFacts();
    facts.compositorSelectionOwned = x11::CompositorSelectionOwned(x11::Open());
    return facts;
}

ScreenKind CurrentScreenKind()
{
    // Returning here means a forced kind needs no X connection and leaves the static below
    // undecided.
    if (g_forced)
        return *g_forced;
    // What the server's own facts say is decided once, as they stay what the connection found;
    // only the compositor selection's owner is looked at again, at each read and draw.
    static const bool xwayland = DecideScreenKind(ServerFacts()) == ScreenKind::XWayland;
    if (xwayland)
        return ScreenKind::XWayland;
    return x11::CompositorSelectionOwned(x11::Open()) ? ScreenKind::Composited : ScreenKind::PlainX;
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
    // Reached only by a value cast from outside the enumerators.
    return "?";
}

}  // namespace screen
