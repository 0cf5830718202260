// The kind of screen the platform draws on: the rule on the facts, case by case, and on a real
// server the kind following a compositing manager that comes and goes while the program runs.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "x11/connection/x11_connection.h"
#include "screen/screen_kind.h"
#include "x11_probe.h"
#include "xvfb_server.h"

namespace {

using screen::ScreenKind;

struct KindCase {
    const char* name;
    screen::ScreenFacts facts;
    ScreenKind expected;
};

void PrintTo(const KindCase& c, std::ostream* out)
{
    *out << c.name;
}

const KindCase kCases[] = {
    {"XvfbAlone", {false, {"screen"}, false, false, {}}, ScreenKind::PlainX},
    {"XorgWithACompositor", {true, {"HDMI-1", "DP-2"}, false, false, {}}, ScreenKind::Composited},
    // XWayland's window manager owns the compositor selection: the outputs still say XWayland.
    {"XWaylandAsMeasured", {true, {"XWAYLAND0"}, true, false, {}}, ScreenKind::XWayland},
    {"XWaylandWithoutItsVariable", {false, {"XWAYLAND0", "XWAYLAND1"}, false, false, {}}, ScreenKind::XWayland},
    {"XWaylandManyOutputs", {true, {"XWAYLAND12"}, false, false, {}}, ScreenKind::XWayland},
    // A server started inside a Wayland session inherits WAYLAND_DISPLAY; its outputs say it is not
    // XWayland.
    {"NestedServerInAWaylandSession", {false, {"screen"}, true, false, {}}, ScreenKind::PlainX},
    {"NestedComposited", {true, {"screen"}, true, false, {}}, ScreenKind::Composited},
    // With no outputs to go by, the session is all there is.
    {"NoOutputsInAWaylandSession", {true, {}, true, false, {}}, ScreenKind::XWayland},
    {"NoOutputsNoSession", {false, {}, false, false, {}}, ScreenKind::PlainX},
    {"NoOutputsComposited", {true, {}, false, false, {}}, ScreenKind::Composited},
    // Only XWayland's own pattern counts: the word and a number.
    {"NameWithoutNumber", {false, {"XWAYLAND"}, false, false, {}}, ScreenKind::PlainX},
    {"NameInLowerCase", {false, {"xwayland0"}, false, false, {}}, ScreenKind::PlainX},
    {"NameWithSuffix", {false, {"XWAYLAND0-1"}, false, false, {}}, ScreenKind::PlainX},
    {"NameWithPrefix", {false, {"VIRTUAL-XWAYLAND0"}, false, false, {}}, ScreenKind::PlainX},
    // The extension is XWayland's own word for itself (23.1 and later): whatever its outputs are
    // named, and whoever owns the selection.
    {"TheExtension", {false, {"screen"}, false, true, {}}, ScreenKind::XWayland},
    {"TheExtensionComposited", {true, {"DP-1"}, false, true, {"Virtual core pointer"}}, ScreenKind::XWayland},
    {"TheExtensionWithNoOutputs", {false, {}, false, true, {}}, ScreenKind::XWayland},
    // XWayland's input devices, for an XWayland whose outputs are named otherwise.
    {"PointerDevice",
     {true, {"DP-1"}, false, false, {"Virtual core pointer", "Virtual core keyboard", "xwayland-pointer:13"}},
     ScreenKind::XWayland},
    {"KeyboardDevice", {false, {"screen"}, false, false, {"xwayland-keyboard:0"}}, ScreenKind::XWayland},
    {"KindOfTwoWords", {false, {"screen"}, false, false, {"xwayland-tablet stylus:6"}}, ScreenKind::XWayland},
    {"DevicesWithNoOutputsNoSession", {false, {}, false, false, {"xwayland-relative-pointer:2"}}, ScreenKind::XWayland},
    // Xvfb's and Xorg's devices say nothing, nor does a name that only looks like XWayland's.
    {"XvfbsDevices",
     {false, {"screen"}, false, false, {"Virtual core pointer", "Virtual core XTEST pointer"}},
     ScreenKind::PlainX},
    {"DeviceWithoutSeat", {false, {"screen"}, false, false, {"xwayland-pointer"}}, ScreenKind::PlainX},
    {"DeviceWithEmptySeat", {false, {"screen"}, false, false, {"xwayland-pointer:"}}, ScreenKind::PlainX},
    {"DeviceWithoutKind", {false, {"screen"}, false, false, {"xwayland-:1"}}, ScreenKind::PlainX},
    {"DeviceInCapitals", {false, {"screen"}, false, false, {"XWAYLAND-POINTER:1"}}, ScreenKind::PlainX},
    {"DeviceWithPrefix", {false, {"screen"}, false, false, {"my xwayland-pointer:1"}}, ScreenKind::PlainX},
    {"DeviceSeatNotANumber", {false, {"screen"}, false, false, {"xwayland-pointer:a"}}, ScreenKind::PlainX},
    // The session still counts only when the server names no outputs, devices or not.
    {"PlainDevicesNoOutputsInASession", {false, {}, true, false, {"Virtual core pointer"}}, ScreenKind::XWayland},
    {"PlainDevicesInASession", {true, {"screen"}, true, false, {"Virtual core pointer"}}, ScreenKind::Composited},
};

class ScreenKindRule : public testing::TestWithParam<KindCase> {};

TEST_P(ScreenKindRule, DecidesFromTheFacts)
{
    EXPECT_EQ(screen::DecideScreenKind(GetParam().facts), GetParam().expected)
        << "decided " << screen::ScreenKindName(screen::DecideScreenKind(GetParam().facts));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenKindRule, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KindCase>& p) { return std::string(p.param.name); });

// A compositing manager is whoever owns the selection; a second connection stands in for one that
// starts, stops, and dies without a word (its connection closes).
TEST(ScreenKindOnAServer, FollowsACompositorThatStartsAndStops)
{
    std::string why;
    auto server = testing_x11::XvfbServer::Start({}, why);
    ASSERT_NE(server, nullptr) << why;
    x11::Open();
    testing_x11::Probe probe;

    const screen::ScreenFacts facts = screen::GatherScreenFacts();
    EXPECT_FALSE(facts.compositorSelectionOwned);
    EXPECT_FALSE(facts.outputNames.empty()) << "Xvfb names its RandR output";
    EXPECT_FALSE(facts.xwaylandExtension);
    EXPECT_FALSE(facts.inputDeviceNames.empty()) << "Xvfb has XInput's core devices";
    EXPECT_EQ(screen::CurrentScreenKind(), ScreenKind::PlainX);

    const Atom selection = probe.AtomOf("_NET_WM_CM_S0");
    const Window owner = XCreateSimpleWindow(probe.Connection(), probe.Root(), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(probe.Connection(), selection, owner, CurrentTime);
    probe.Sync();
    EXPECT_EQ(screen::CurrentScreenKind(), ScreenKind::Composited) << "a compositor started";

    XSetSelectionOwner(probe.Connection(), selection, 0, CurrentTime);
    probe.Sync();
    EXPECT_EQ(screen::CurrentScreenKind(), ScreenKind::PlainX) << "the compositor gave the selection up";

    {
        testing_x11::Probe compositor;
        const Window window = XCreateSimpleWindow(compositor.Connection(), compositor.Root(), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(compositor.Connection(), selection, window, CurrentTime);
        compositor.Sync();
        EXPECT_EQ(screen::CurrentScreenKind(), ScreenKind::Composited);
    }
    probe.Sync();
    EXPECT_EQ(screen::CurrentScreenKind(), ScreenKind::PlainX) << "the compositor's connection closed";

    XDestroyWindow(probe.Connection(), owner);
    probe.Sync();
}

}  // namespace
