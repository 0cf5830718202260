#pragma once

// One private Wayland desktop for a whole test binary (the platform opens its display once per
// process and keeps it), with the platform connected to its XWayland, a probe, a folder of its own
// for test.tga, and what a press of Test needs there: a pattern where the block is read, an owner
// window for message boxes, and grim to see what the outputs show.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "tga_picture.h"
#include "wayland_desktop.h"
#include "working_folder.h"
#include "x11_probe.h"

namespace wayland_test {

class CommandDesktop : public testing::Environment {
public:
    explicit CommandDesktop(const testing_wayland::DesktopOptions& options) : m_options(options) {}
    void SetUp() override;
    void TearDown() override;

    static testing_wayland::WaylandDesktop& Desktop();
    static testing_x11::Probe& Probe();
    static const testing_wayland::DesktopOptions& Options();

private:
    testing_wayland::DesktopOptions m_options;
    std::unique_ptr<testing_wayland::WaylandDesktop> m_desktop;
    std::unique_ptr<testing_x11::Probe> m_probe;
    testing_support::WorkingFolder m_folder;
};

testing::Environment* UseDesktop(const testing_wayland::DesktopOptions& options);

// An override-redirect window of the probe's at (x, y) in X pixels showing the pattern, above
// every window. Returns once grim shows it.
bool ShowPattern(int x, int y, int width, int height);

// The block that shows each X pixel at (x, y) of the X screen: the output pixel at (x, y) times the
// output scale, the top-left one of the group that magnifies it.
testing_x11::Block ShownAtXPixels(int x, int y, int width, int height);

// Runs one press of Test with test.tga as written, for an owner window of ours; returns the number
// of message boxes it showed (each is closed as a user would). During the press, meanwhile runs on
// a thread of its own with the owner's X window, and the press waits for it before it ends.
int Press(const std::function<void(unsigned long ownerWindow)>& meanwhile = {});

// Presses of Test as a user makes them on the dialog: a Test push button on an owner window of
// ours, whose click runs the command, clicked through XTest count times, apart from one another,
// by a thread of its own while this one pumps the platform's queue. Returns how many commands ran
// by the time count had run or the time was up; the message boxes shown (each closed as a user
// would) in boxes, and how long the clicks took from the first press to the last release in
// clicking.
int ClickTest(int count, std::chrono::milliseconds apart, int& boxes, std::chrono::milliseconds& clicking);

// When the last press's command began, and how long it ran.
std::chrono::steady_clock::time_point LastPressStart();
std::chrono::milliseconds LastPressDuration();

// What reached the owner's window procedure during the last press: paints; clicks handled
// while the command ran, and clicks it left queued, handled once it was over.
int OwnerPaints();
int OwnerClicksDuringPress();
int OwnerClicksAfterPress();
// Where the owner paints a mark of its own over its background, in the middle of its client area
// (a tiling desktop gives it the size it likes), and the mark's pixel as the screen shows it:
// what tells that its painting is on the screen.
inline testing_x11::Geometry OwnerMark(int clientWidth, int clientHeight)
{
    return {clientWidth / 2 - 50, clientHeight / 2 - 25, 100, 50};
}
inline constexpr std::uint32_t kOwnerMarkPixel = 0x00c81e28;
// Whether, after the last press with meanwhile, a click on the owner reached it: the control that
// shows clicks can reach it at all.
bool ClickReachedOwnerAfterwards();

// Polls grim until the X pixels of the block at (100, 100) are expected; the last read in actual.
bool WaitUntilShown(const testing_x11::Block& expected, testing_x11::Block& actual);

}  // namespace wayland_test
