// A press of Test on a large desktop with its own portal, as its users have it: GNOME (gnome-shell
// with GNOME's portal back end) or KDE Plasma (kwin_wayland with KDE's), headless. What the
// desktop shows is read through its own screenshot interface, never through the program. Built
// once per desktop (QUARRIN_WAYLAND_SHELL).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "screen_expectations.h"
#include "screen_fixture.h"
#include "tga_picture.h"
#include "wayland_command_desktop.h"
#include "win/errors.h"

namespace wayland_test {
namespace {

#define GNOME 1
#define KDE 2

#if QUARRIN_WAYLAND_SHELL == GNOME
constexpr testing_wayland::Shell kShell = testing_wayland::Shell::Gnome;
constexpr const char* kDesktopName = "GNOME";
#elif QUARRIN_WAYLAND_SHELL == KDE
constexpr testing_wayland::Shell kShell = testing_wayland::Shell::Kde;
constexpr const char* kDesktopName = "KDE Plasma";
#endif

testing::Environment* const g_desktop = UseDesktop([] {
    testing_wayland::DesktopOptions options;
    options.shell = kShell;
    options.portal = testing_wayland::Portal::Native;
    return options;
}());

constexpr int kWidth = 64, kHeight = 48;
constexpr int kRing = 40;
// The block and the ring round it, all on the pattern shown under them.
const command_test::Region kAround{100 - kRing, 100 - kRing, kWidth + 2 * kRing, kHeight + 2 * kRing};

std::string ReasonGiven()
{
    char text[256];
    return FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), 0, text, sizeof text, nullptr) > 0
               ? text
               : "none";
}

testing_x11::Block ShownAround()
{
    return ShownAtXPixels(kAround.x, kAround.y, kAround.width, kAround.height);
}

// The files a press could leave where desktops put pictures: under the user's home (outside its
// hidden folders, where the desktop keeps its settings and caches), in the desktop's temporary
// folder, and pictures directly in /tmp, which other tests share.
std::set<std::string> FilesWherePicturesGo()
{
    namespace fs = std::filesystem;
    std::set<std::string> files;
    const testing_wayland::WaylandDesktop& desktop = CommandDesktop::Desktop();
    std::error_code error;
    for (const std::string& folder : {desktop.Home(), desktop.TemporaryFolder()}) {
        for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            if (folder == desktop.Home() && name.front() == '.') {
                entry.disable_recursion_pending();
                continue;
            }
            if (!entry->is_directory(error))
                files.insert(entry->path().string());
        }
    }
    for (fs::directory_iterator entry("/tmp", error), end; !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name.find("screenshot") != std::string::npos && entry->is_regular_file(error))
            files.insert(entry->path().string());
    }
    return files;
}

// Polls the desktop's own picture until the block and its ring show what is expected; the last
// read in shown, and the time from the start of the press until the picture showed it.
bool WaitUntilAroundShows(const testing_x11::Block& expected, testing_x11::Block& shown,
                          std::chrono::milliseconds& toResult)
{
    const bool seen = CommandDesktop::Probe().WaitFor([&] {
        shown = ShownAround();
        return shown.pixels == expected.pixels;
    });
    toResult =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - LastPressStart());
    return seen;
}

TEST(DesktopPress, IsExactAndASecondBlendsOverTheFirstWithTheRingUnchangedAndNoFileLeft)
{
    // GNOME's back end asks the permission store, and the user when it has no answer.
    ASSERT_TRUE(CommandDesktop::Desktop().SetScreenshotPermission(testing_wayland::ScreenshotPermission::Yes));
    ASSERT_TRUE(ShowPattern(0, 0, 400, 300));
    const command_test::TgaPicture picture = command_test::VariedPicture(kWidth, kHeight);
    ASSERT_TRUE(command_test::WriteTestTga(picture));
    const std::set<std::string> filesBefore = FilesWherePicturesGo();
    const testing_x11::Block before = ShownAround();
    ASSERT_EQ(before.width, kAround.width) << "the desktop's screenshot cannot be read";

    const testing_x11::Block* last = &before;
    testing_x11::Block expected[2];
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE("press " + std::to_string(press + 1));
        ASSERT_EQ(Press(), 0) << "the press showed a message box; the reason given: " << ReasonGiven();
        expected[press] = command_test::BlendedOver(picture, *last, kAround);
        testing_x11::Block shown;
        std::chrono::milliseconds toResult{0};
        const bool exact = WaitUntilAroundShows(expected[press], shown, toResult);
        EXPECT_TRUE(exact) << command_test::SameBlock(expected[press], shown, kAround).message();
        const std::string ring = testing_x11::RingChange(*last, shown, kRing, kWidth, kHeight);
        std::printf(
            "%s, press %d: %s; the command took %lld ms, the desktop showed the result %lld ms after the "
            "press began; the ring round the block: %s\n",
            kDesktopName, press + 1, exact ? "exact" : "NOT exact", static_cast<long long>(LastPressDuration().count()),
            static_cast<long long>(toResult.count()), ring.c_str());
        if (!exact)
            return;
        last = &expected[press];
    }

    // The portal saved each picture somewhere of the user's; the program removed it once read.
    const std::set<std::string> filesAfter = FilesWherePicturesGo();
    std::string left;
    for (const std::string& file : filesAfter)
        if (filesBefore.count(file) == 0)
            left += " " + file;
    std::printf("%s, files left after two presses:%s\n", kDesktopName, left.empty() ? " none" : left.c_str());
    EXPECT_TRUE(left.empty()) << "left behind:" << left;
    CommandDesktop::Desktop().SaveCapture(QUARRIN_WAYLAND_TEST_OUTPUT_DIR "/wayland-" +
                                          std::string(kShell == testing_wayland::Shell::Gnome ? "gnome" : "kde") +
                                          "-press.png");
}

// Three presses of Test within 160 ms, as a user in a hurry makes them: the second and third come
// while the first waits for the portal, and each is a press of its own once the one before is
// done, blending over what it drew, as on a plain X screen. After a first press, as a user's
// earlier one: GNOME takes a while to show a window it has not shown before (the screen overlay
// the first press makes), and a press that asks for the picture meanwhile gets one without it.
TEST(DesktopPress, ThreeQuickPressesEachBlendOverTheLast)
{
    ASSERT_TRUE(CommandDesktop::Desktop().SetScreenshotPermission(testing_wayland::ScreenshotPermission::Yes));
    ASSERT_TRUE(ShowPattern(0, 0, 400, 300));
    const command_test::TgaPicture picture = command_test::VariedPicture(kWidth, kHeight);
    ASSERT_TRUE(command_test::WriteTestTga(picture));
    const std::set<std::string> filesBefore = FilesWherePicturesGo();
    const testing_x11::Block before = ShownAround();
    ASSERT_EQ(before.width, kAround.width) << "the desktop's screenshot cannot be read";
    ASSERT_EQ(Press(), 0) << "the first press showed a message box; the reason given: " << ReasonGiven();
    testing_x11::Block expected = command_test::BlendedOver(picture, before, kAround);
    testing_x11::Block shown;
    std::chrono::milliseconds toResult{0};
    ASSERT_TRUE(WaitUntilAroundShows(expected, shown, toResult)) << "the first press was not exact";

    int boxes = 0;
    std::chrono::milliseconds clicking{0};
    const int commands = ClickTest(3, std::chrono::milliseconds(60), boxes, clicking);
    EXPECT_EQ(boxes, 0) << "a press showed a message box; the reason given: " << ReasonGiven();
    EXPECT_EQ(commands, 3) << "presses made while the portal was asked were lost";
    for (int press = 0; press < 3; ++press)
        expected = command_test::BlendedOver(picture, expected, kAround);
    const bool exact = WaitUntilAroundShows(expected, shown, toResult);
    EXPECT_TRUE(exact) << command_test::SameBlock(expected, shown, kAround).message();
    std::printf(
        "%s, three presses clicked within %lld ms: %d commands ran in %lld ms, the result %s %lld ms after "
        "the first began\n",
        kDesktopName, static_cast<long long>(clicking.count()), commands,
        static_cast<long long>(LastPressDuration().count()), exact ? "exact" : "NOT exact",
        static_cast<long long>(toResult.count()));

    std::string left;
    for (const std::string& file : FilesWherePicturesGo())
        if (filesBefore.count(file) == 0)
            left += " " + file;
    EXPECT_TRUE(left.empty()) << "left behind:" << left;
    CommandDesktop::Desktop().SaveCapture(QUARRIN_WAYLAND_TEST_OUTPUT_DIR "/wayland-" +
                                          std::string(kShell == testing_wayland::Shell::Gnome ? "gnome" : "kde") +
                                          "-three-presses.png");
}

#if QUARRIN_WAYLAND_SHELL == GNOME
// GNOME keeps the user's answer in the permission store; a "no" there is a refusal without a
// dialog. (KDE Plasma 5.27's back end never consults the store: it cannot refuse.)
TEST(DesktopPress, RefusedByThePermissionStoreShowsWhyAndDrawsNothing)
{
    ASSERT_TRUE(CommandDesktop::Desktop().SetScreenshotPermission(testing_wayland::ScreenshotPermission::No));
    ASSERT_TRUE(ShowPattern(0, 0, 400, 300));
    ASSERT_TRUE(command_test::WriteTestTga(command_test::VariedPicture(kWidth, kHeight)));
    const testing_x11::Block before = ShownAround();
    ASSERT_EQ(before.width, kAround.width) << "the desktop's screenshot cannot be read";

    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Press(), 1) << "the press showed no message box, or several";
    EXPECT_EQ(GetLastError(), ERROR_SCREEN_READ_REFUSED) << "the reason given: " << ReasonGiven();
    // Nothing was drawn: the desktop shows what it showed, once it has shown everything up to now.
    ASSERT_TRUE(ShowPattern(500, 500, 20, 20));
    EXPECT_EQ(ShownAround().pixels, before.pixels) << "something was drawn";
}
#endif

}  // namespace
}  // namespace wayland_test
