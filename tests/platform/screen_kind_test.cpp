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
    {"XvfbAlone", {false, {"screen"}, false}, ScreenKind::PlainX},
    {"XorgWithACompositor", {true, {"HDMI-1", "DP-2"}, false}, ScreenKind::Composited},
    // XWayland's window manager owns the compositor selection: the outputs still say XWayland.
    {"XWaylandAsMeasured", {true, {"XWAYLAND0"}, true}, ScreenKind::XWayland},
    {"XWaylandWithoutItsVariable", {false, {"XWAYLAND0", "XWAYLAND1"}, false}, ScreenKind::XWayland},
    {"XWaylandManyOutputs", {true, {"XWAYLAND12"}, false}, ScreenKind::XWayland},
    // A server started inside a Wayland session inherits WAYLAND_DISPLAY; its outputs say it is not
    // XWayland.
    {"NestedServerInAWaylandSession", {false, {"screen"}, true}, ScreenKind::PlainX},
    {"NestedComposited", {true, {"screen"}, true}, ScreenKind::Composited},
    // With no outputs to go by, the session is all there is.
    {"NoOutputsInAWaylandSession", {true, {}, true}, ScreenKind::XWayland},
    {"NoOutputsNoSession", {false, {}, false}, ScreenKind::PlainX},
    {"NoOutputsComposited", {true, {}, false}, ScreenKind::Composited},
    // Only XWayland's own pattern counts: the word and a number.
    {"NameWithoutNumber", {false, {"XWAYLAND"}, false}, ScreenKind::PlainX},
    {"NameInLowerCase", {false, {"xwayland0"}, false}, ScreenKind::PlainX},
    {"NameWithSuffix", {false, {"XWAYLAND0-1"}, false}, ScreenKind::PlainX},
    {"NameWithPrefix", {false, {"VIRTUAL-XWAYLAND0"}, false}, ScreenKind::PlainX},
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
