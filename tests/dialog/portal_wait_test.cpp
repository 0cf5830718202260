// The dialog while a press of Test waits for the desktop portal, which may be asking the user for
// permission: the dialog keeps painting, what the user does meanwhile is kept and done in order
// once the answer is in, and Escape, Cancel or the close box end the wait at once, with no box,
// and then end the dialog. The server is an Xvfb taken for XWayland, and the portal a stand-in
// that answers when the test says, with a picture of what the X screen shows then.

// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "blend_rule.h"
#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "portal/portal_screenshot.h"
#include "private_session_bus.h"
#include "resource.h"
#include "screen/screen_kind.h"
#include "stand_in_portal.h"
#include "steady_input.h"
#include "test_tga_file.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char kBoxCaption[] = "Error";

// One session bus for the binary; each test starts a stand-in portal of its own on it.
class SessionBus : public testing::Environment {
public:
    void SetUp() override
    {
        std::string why;
        m_bus = testing_portal::PrivateSessionBus::Start(why);
        ASSERT_NE(m_bus, nullptr) << why;
        g_bus = m_bus.get();
    }
    void TearDown() override
    {
        g_bus = nullptr;
        m_bus.reset();
    }
    static testing_portal::PrivateSessionBus* g_bus;

private:
    std::unique_ptr<testing_portal::PrivateSessionBus> m_bus;
};

testing_portal::PrivateSessionBus* SessionBus::g_bus = nullptr;
testing::Environment* const g_sessionBus = testing::AddGlobalTestEnvironment(new SessionBus);

// The image: every kind of alpha (none, full, between), so that each press changes the block.
constexpr int kWidth = 40, kHeight = 30;
constexpr int kBlockX = 100, kBlockY = 100;

std::uint32_t Pixel(int red, int green, int blue)
{
    return static_cast<std::uint32_t>(((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF));
}

// The desktop under the dialog: a pixel tells where it is.
std::uint32_t Pattern(int x, int y)
{
    return Pixel((x ^ y) * 7, x * 5 + y * 53, x * 37 + y * 11);
}

// A, R, G, B words, the first row the picture's bottom one, as test.tga stores them.
std::vector<std::uint32_t> Image()
{
    const std::uint8_t alphas[] = {0, 255, 128, 1, 254, 77, 200, 30, 160};
    std::vector<std::uint32_t> image;
    for (int i = 0; i < kWidth * kHeight; ++i)
        image.push_back((std::uint32_t{alphas[i % 9]} << 24) | Pixel(i * 40, 255 - i * 9, i * 71));
    return image;
}

// The block after one more press over what it showed.
testing_x11::Block BlendedOnce(const testing_x11::Block& under)
{
    const std::vector<std::uint32_t> image = Image();
    testing_x11::Block blended = under;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint32_t& pixel = blended.pixels[static_cast<std::size_t>(y * kWidth + x)];
            pixel = ExpectedBlendPixel(image[static_cast<std::size_t>((kHeight - 1 - y) * kWidth + x)], pixel) &
                    0x00FFFFFFu;
        }
    return blended;
}

std::vector<std::string> LinesStarting(const testing_portal::StandInPortal& portal, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& line : portal.Record())
        if (line.rfind(start, 0) == 0)
            found.push_back(line.substr(start.size()));
    return found;
}

HWND FocusedWindow(DialogDriver& driver)
{
    HWND focus = nullptr;
    EXPECT_TRUE(driver.OnDialogThread([&] { focus = GetFocus(); }));
    return focus;
}

class DialogWhileThePortalIsAsked : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(SessionBus::g_bus, nullptr);
        testing_portal::StandInOptions options;
        options.answer = "when-told";
        options.picture = "screen";
        std::string why;
        m_portal = testing_portal::StandInPortal::Start(*SessionBus::g_bus, options, why);
        ASSERT_NE(m_portal, nullptr) << why;
        ASSERT_TRUE(WriteTestTga(2, kWidth, kHeight, Image()));
        m_probe.FillRoot(Pattern);
        // Taken for XWayland: the screen is read through the portal. A wait that the user could not
        // end ends in a box at this bound, which the harness closes, rather than after a minute.
        m_bound = portal::AnswerBound();
        portal::SetAnswerBound(std::chrono::seconds(8));
        screen::ForceScreenKind(screen::ScreenKind::XWayland);
    }

    void TearDown() override
    {
        screen::ClearForcedScreenKind();
        portal::SetAnswerBound(m_bound);
        m_portal.reset();
    }

    testing_portal::StandInPortal& Portal() { return *m_portal; }

    // Moves the dialog out of the block's way and returns what the block shows then.
    testing_x11::Block ClearTheBlock(DialogDriver& driver)
    {
        testing_x11::Probe& p = driver.Probe();
        EXPECT_TRUE(driver.OnDialogThread([&] {
            RECT r;
            GetClientRect(driver.Windows().dialog, &r);
            MoveWindow(driver.Windows().dialog, 300, 250, r.right, r.bottom, TRUE);
        }));
        EXPECT_TRUE(p.WaitFor([&] { return p.GeometryOf(driver.DialogWindow()).x == 300; }));
        return Block(p);
    }

    static testing_x11::Block Block(testing_x11::Probe& p) { return p.ReadScreen(kBlockX, kBlockY, kWidth, kHeight); }

    // Until the portal has been asked count times in all: a press is waiting for its answer.
    bool WaitForQuestions(testing_x11::Probe& p, std::size_t count)
    {
        return p.WaitFor([&] { return LinesStarting(Portal(), "replied: ").size() >= count; });
    }

private:
    std::unique_ptr<testing_portal::StandInPortal> m_portal;
    testing_x11::Probe m_probe;
    std::chrono::milliseconds m_bound{0};
};

// What a user does to end the dialog while the press waits.
struct Ending {
    const char* name;
    void (*act)(DialogDriver& driver);
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

const Ending kEndings[] = {
    {"Escape", [](DialogDriver& d) { SteadyKey(d.Probe(), XK_Escape); }},
    {"CancelClick", [](DialogDriver& d) { SteadyClick(d.Probe(), d.CentreOf(IDCANCEL)); }},
    {"CloseBox", [](DialogDriver& d) { d.Probe().SendDeleteWindow(d.DialogWindow()); }},
};

class EndingTheWait : public DialogWhileThePortalIsAsked, public testing::WithParamInterface<Ending> {};

TEST_P(EndingTheWait, EndsItAtOnceWithNoBoxClosesTheRequestAndCancelsTheDialog)
{
    const Ending& ending = GetParam();
    testing_x11::Block before;
    testing_x11::Geometry dialogPlace;
    milliseconds took{-1};
    bool boxSeen = false;
    const ModalRun run = RunDialog([&](DialogDriver& d) {
        testing_x11::Probe& p = d.Probe();
        before = ClearTheBlock(d);
        dialogPlace = p.GeometryOf(d.DialogWindow());
        SteadyClick(p, d.CentreOf(IDC_TEST));
        ASSERT_TRUE(WaitForQuestions(p, 1)) << "the press did not ask the portal";
        const auto acted = Clock::now();
        ending.act(d);
        EXPECT_TRUE(p.WaitFor([&] {
            boxSeen = boxSeen || !p.FindTopLevels(kBoxCaption).empty();
            return !p.IsShown(d.DialogWindow());
        })) << "the dialog is still shown";
        took = std::chrono::duration_cast<milliseconds>(Clock::now() - acted);
    });
    std::printf("%s during the wait: the dialog was gone %lld ms later\n", ending.name,
                static_cast<long long>(took.count()));
    EXPECT_FALSE(run.rescued) << "the dialog had to be closed by the harness";
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_EQ(CommandsIn(run.log), (std::vector<int>{IDC_TEST, IDCANCEL}));
    EXPECT_FALSE(boxSeen) << "a message box came up";
    EXPECT_GE(took.count(), 0);
    EXPECT_LT(took, milliseconds(1000));

    // The portal was told that the request is over, and made no picture.
    const std::vector<std::string> replied = LinesStarting(Portal(), "replied: ");
    ASSERT_EQ(replied.size(), 1u);
    testing_x11::Probe p;
    EXPECT_TRUE(p.WaitFor([&] { return LinesStarting(Portal(), "closed: ") == replied; }))
        << "the request at " << replied[0] << " was not closed";
    EXPECT_TRUE(LinesStarting(Portal(), "picture: ").empty());
    // Nothing was drawn, and where the dialog was the desktop shows again.
    EXPECT_EQ(Block(p).pixels, before.pixels) << "something was drawn";
    const testing_x11::Block place = p.ReadScreen(dialogPlace.x, dialogPlace.y, dialogPlace.width, 20);
    std::vector<std::uint32_t> desktop;
    for (int y = 0; y < place.height; ++y)
        for (int x = 0; x < place.width; ++x)
            desktop.push_back(Pattern(dialogPlace.x + x, dialogPlace.y + y));
    EXPECT_EQ(place.pixels, desktop) << "the dialog still shows";
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTheWait, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<Ending>& p) { return std::string(p.param.name); });

using InputDuringTheWait = DialogWhileThePortalIsAsked;

// Two more presses while the first waits: each is a press of its own once the one before is done,
// and each blends over what the one before drew.
TEST_F(InputDuringTheWait, PressesOfTestAreKeptAndEachBlendsOverTheLast)
{
    testing_x11::Block expected;
    testing_x11::Block shown;
    const ModalRun run = RunDialog([&](DialogDriver& d) {
        testing_x11::Probe& p = d.Probe();
        expected = ClearTheBlock(d);
        const ScreenPoint test = d.CentreOf(IDC_TEST);
        SteadyClick(p, test);
        ASSERT_TRUE(WaitForQuestions(p, 1)) << "the press did not ask the portal";
        const auto first = Clock::now();
        SteadyClick(p, test);
        SteadyClick(p, test);
        std::printf("two more presses %lld ms after the portal was asked\n",
                    static_cast<long long>(std::chrono::duration_cast<milliseconds>(Clock::now() - first).count()));
        for (std::size_t press = 1; press <= 3; ++press) {
            SCOPED_TRACE("press " + std::to_string(press));
            ASSERT_TRUE(WaitForQuestions(p, press)) << "the press did not ask the portal";
            ASSERT_TRUE(Portal().AnswerOpenRequests());
            expected = BlendedOnce(expected);
            EXPECT_TRUE(p.WaitFor([&] {
                shown = Block(p);
                return shown.pixels == expected.pixels;
            })) << "the press did not blend over the one before";
        }
        SteadyKey(p, XK_Escape);
    });
    testing_x11::SavePng(QUARRIN_DIALOG_SCREENSHOT_DIR "/portal_wait_three_presses.png", shown);  // to look at
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(CommandsIn(run.log), (std::vector<int>{IDC_TEST, IDC_TEST, IDC_TEST, IDCANCEL}));
    const std::vector<std::string> pictures = LinesStarting(Portal(), "picture: ");
    EXPECT_EQ(pictures.size(), 3u);
    for (const std::string& picture : pictures) {
        struct stat status {};
        EXPECT_NE(lstat(picture.c_str(), &status), 0) << picture << " was left behind";
    }
}

// Shift held into the wait and let go during it is up once the wait is over: the next Tab moves
// the focus forward, from Test round to OK.
TEST_F(InputDuringTheWait, ShiftLetGoMeanwhileIsUpAfterwards)
{
    const ModalRun run = RunDialog([&](DialogDriver& d) {
        testing_x11::Probe& p = d.Probe();
        const testing_x11::Block expected = BlendedOnce(ClearTheBlock(d));
        SteadyKeyDown(p, XK_Shift_L);
        SteadyClick(p, d.CentreOf(IDC_TEST));
        ASSERT_TRUE(WaitForQuestions(p, 1)) << "the press did not ask the portal";
        SteadyKeyUp(p, XK_Shift_L);
        ASSERT_TRUE(Portal().AnswerOpenRequests());
        ASSERT_TRUE(p.WaitFor([&] { return Block(p).pixels == expected.pixels; })) << "the press did not blend";
        EXPECT_EQ(FocusedWindow(d), d.ControlHandle(IDC_TEST)) << "the click on Test gave it the focus";
        SteadyKey(p, XK_Tab);
        EXPECT_EQ(FocusedWindow(d), d.ControlHandle(IDOK)) << "Tab moved the focus as Shift+Tab does";
        SteadyKey(p, XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(CommandsIn(run.log), (std::vector<int>{IDC_TEST, IDCANCEL}));
}

// What a window shows once nothing changes in it for a while.
testing_x11::Block Settled(testing_x11::Probe& p, const testing_x11::Geometry& g)
{
    testing_x11::Block last = p.ReadScreen(g.x, g.y, g.width, g.height);
    int same = 0;
    p.WaitFor([&] {
        const testing_x11::Block now = p.ReadScreen(g.x, g.y, g.width, g.height);
        same = now.pixels == last.pixels ? same + 1 : 0;
        last = now;
        return same >= 5;
    });
    return last;
}

// The dialog and its buttons cleared to their backgrounds while the portal is asked, as when a
// window that covered them goes: the dialog paints them again, and the server shows it, while the
// portal has still not answered.
TEST_F(DialogWhileThePortalIsAsked, ADialogExposedMeanwhileIsPaintedAgainAtOnce)
{
    const ModalRun run = RunDialog([&](DialogDriver& d) {
        testing_x11::Probe& p = d.Probe();
        ClearTheBlock(d);
        SteadyClick(p, d.CentreOf(IDC_TEST));
        ASSERT_TRUE(WaitForQuestions(p, 1)) << "the press did not ask the portal";
        const testing_x11::Geometry g = p.GeometryOf(d.DialogWindow());
        const testing_x11::Block painted = Settled(p, g);
        // Cleared and looked at while the server takes requests from the probe alone: what the
        // dialog draws in answer comes after.
        XGrabServer(p.Connection());
        XClearArea(p.Connection(), d.DialogWindow(), 0, 0, 0, 0, True);
        for (const DialogWindows::Control& control : d.Windows().controls)
            XClearArea(p.Connection(), control.xwindow, 0, 0, 0, 0, True);
        const testing_x11::Block cleared = p.ReadScreen(g.x, g.y, g.width, g.height);
        XUngrabServer(p.Connection());
        p.Sync();
        EXPECT_NE(cleared.pixels, painted.pixels) << "clearing changed nothing: the test proves nothing";
        testing_x11::Block shown;
        EXPECT_TRUE(p.WaitFor(
            [&] {
                shown = p.ReadScreen(g.x, g.y, g.width, g.height);
                return shown.pixels == painted.pixels;
            },
            2000))
            << "the dialog was not painted again while the portal was asked";
        if (shown.pixels != painted.pixels) {
            testing_x11::SavePng(QUARRIN_DIALOG_SCREENSHOT_DIR "/portal_wait_painted.png", painted);
            testing_x11::SavePng(QUARRIN_DIALOG_SCREENSHOT_DIR "/portal_wait_shown.png", shown);
        }
        EXPECT_TRUE(LinesStarting(Portal(), "picture: ").empty()) << "the portal answered: the test proves nothing";
        EXPECT_EQ(d.Commands(), (std::vector<int>{IDC_TEST}));
        SteadyKey(p, XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(CommandsIn(run.log), (std::vector<int>{IDC_TEST, IDCANCEL}));
}

}  // namespace
