// A press of Test on a Wayland desktop where the portal gives no picture: one message box, the
// reason the platform gives names what happened, and nothing is drawn. Built once per case
// (QUARRIN_WAYLAND_FAILURE).

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "portal/portal_screenshot.h"
#include "tga_picture.h"
#include "wayland_command_desktop.h"
#include "win/errors.h"

namespace wayland_test {
namespace {

struct FailureCase {
    testing_wayland::Portal portal;
    testing_wayland::Consent consent;
    DWORD reason;
    bool asked;  // whether the stand-in permission dialog was asked
};

#define REFUSED 1
#define NO_PORTAL 2
#define NO_BUS 3
#define UNANSWERING 4
#define NEVER_ANSWERED 5

constexpr FailureCase kCase =
#if QUARRIN_WAYLAND_FAILURE == REFUSED
    {testing_wayland::Portal::StandIn, testing_wayland::Consent::Refuse, ERROR_SCREEN_READ_REFUSED, true};
#elif QUARRIN_WAYLAND_FAILURE == NO_PORTAL
    {testing_wayland::Portal::BusOnly, testing_wayland::Consent::Grant, ERROR_SCREEN_NO_PORTAL, false};
#elif QUARRIN_WAYLAND_FAILURE == NO_BUS
    {testing_wayland::Portal::NoBus, testing_wayland::Consent::Grant, ERROR_SCREEN_NO_SESSION_BUS, false};
#elif QUARRIN_WAYLAND_FAILURE == UNANSWERING
    {testing_wayland::Portal::Unanswering, testing_wayland::Consent::Grant, ERROR_SCREEN_READ_TIMEOUT, false};
#elif QUARRIN_WAYLAND_FAILURE == NEVER_ANSWERED
    {testing_wayland::Portal::StandIn, testing_wayland::Consent::NeverAnswer, ERROR_SCREEN_READ_TIMEOUT, true};
#endif

testing::Environment* const g_desktop = UseDesktop([] {
    testing_wayland::DesktopOptions options;
    options.portal = kCase.portal;
    options.consent = kCase.consent;
    return options;
}());

constexpr int kWidth = 64, kHeight = 48;

TEST(WaylandPressFails, SaysWhyAndDrawsNothing)
{
    // Waiting a whole minute for an answer that never comes proves nothing more than two seconds.
    portal::SetAnswerBound(std::chrono::seconds(2));
    ASSERT_TRUE(ShowPattern(0, 0, 400, 300));
    ASSERT_TRUE(command_test::WriteTestTga(command_test::VariedPicture(kWidth, kHeight)));
    const testing_x11::Block before = ShownAtXPixels(90, 90, kWidth + 20, kHeight + 20);
    ASSERT_EQ(before.width, kWidth + 20);

    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Press(), 1) << "the press showed no message box, or several";
    EXPECT_EQ(GetLastError(), kCase.reason);
    char text[256];
    EXPECT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), 0, text, sizeof text, nullptr), 0u);

    const testing_x11::Block after = ShownAtXPixels(90, 90, kWidth + 20, kHeight + 20);
    EXPECT_EQ(after.pixels, before.pixels) << "something was drawn";
    const auto record = CommandDesktop::Desktop().StandInRecord();
    const bool asked = !record.empty() && record.front().rfind("asked:", 0) == 0;
    EXPECT_EQ(asked, kCase.asked);
}

}  // namespace
}  // namespace wayland_test
