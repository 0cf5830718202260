/*
 * Works a modal box from a second thread while the thread that opened it is blocked. A BoxDriver
 * runs its script, then closes top-level windows that its known list lacks until the destructor
 * stops it. The free functions serve such scripts: they poll a probe until a condition holds or
 * the time runs out. Once the driver thread runs, the known list is its alone, and the stop flag
 * and the count cross between threads as atomics.
 */
#include "box_driver.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>

namespace command_test {

namespace {

using testing_x11::Contains;

void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

const char* NameOf(Dismissal how)
{
    switch (how) {
    case Dismissal::ClickOk: return "ClickOk";
    case Dismissal::Return: return "Return";
    case Dismissal::Space: return "Space";
    case Dismissal::Escape: return "Escape";
    case Dismissal::CloseBox: return "CloseBox";
    }
    return "?";
}

void PrintTo(Dismissal how, std::ostream* out)
{
    *out << NameOf(how);
}

// m_known is filled through m_probe, so m_probe has to stay declared before it. The list is not
// refreshed after the script: a box the script opened or met and left standing still counts as
// new, and is closed and counted.
BoxDriver::BoxDriver(std::function<void(testing_x11::Probe&)> script)
    : m_probe(std::make_unique<testing_x11::Probe>()), m_known(m_probe->RootChildren())
{
    // Started here rather than in the initialiser list: the members it uses are all made by now.
    m_thread = std::thread([this, script = std::move(script)] {
        testing_x11::Probe& probe = *m_probe;
        script(probe);
        // Only the root is asked for its children: a window going away cannot fail that.
        while (!m_stop.load()) {
            for (Window window : probe.RootChildren()) {
                if (!Contains(m_known, window)) {
                    // Counted first: the main thread may look as soon as the window has gone.
                    ++m_closedAfter;
                    // Remembered at once, so that a window still among the root's children on the
                    // next pass is neither counted nor asked to close again.
                    m_known.push_back(window);
                    probe.SendDeleteWindow(window);
                }
            }
            Pause();
        }
    });
}

BoxDriver::~BoxDriver()
{
    // Set before the join, or the loop would never end. The flag is read only after the script, so
    // a script still running is waited for.
    m_stop = true;
    m_thread.join();
}

int BoxesClosedDuring(const std::function<void()>& action)
{
    // Made before action runs, so that windows already open are known and left alone. The empty
    // script lets the closing loop begin at once.
    BoxDriver guard([](testing_x11::Probe&) {});
    action();
    // A box blocks action until it is closed, so every box there was has been counted by now.
    return guard.ClosedAfterScript();
}

std::vector<Window> NewTopLevels(const testing_x11::Probe& probe, const std::vector<Window>& before)
{
    std::vector<Window> found;
    for (Window window : probe.RootChildren())
        if (!Contains(before, window))
            found.push_back(window);
    return found;
}

Window WaitForNewTopLevel(const testing_x11::Probe& probe, const std::vector<Window>& before, const std::string& name,
                          int timeoutMs)
{
    Window found = 0;
    probe.WaitFor(
        [&] {
            for (Window window : probe.FindTopLevels(name))
                if (!Contains(before, window) && probe.IsShown(window)) {
                    found = window;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

bool WaitForFocus(const testing_x11::Probe& probe, Window window, int timeoutMs)
{
    return probe.WaitFor([&] { return probe.FocusWindow() == window; }, timeoutMs);
}

bool WaitUntilGone(const testing_x11::Probe& probe, Window window, int timeoutMs)
{
    return probe.WaitFor([&] { return !Contains(probe.RootChildren(), window); }, timeoutMs);
}

void Dismiss(const testing_x11::Probe& probe, Window box, Dismissal how)
{
    switch (how) {
    case Dismissal::ClickOk: {
        // The box's one control is its OK button.
        const std::vector<Window> controls = probe.Children(box);
        // With no control or several, nothing is clicked and the box stays open.
        if (controls.size() == 1) {
            const testing_x11::Geometry ok = probe.GeometryOf(controls.front());
            probe.Click(ok.x + ok.width / 2, ok.y + ok.height / 2);
        }
        break;
    }
    case Dismissal::Return:
    case Dismissal::Space:
    case Dismissal::Escape:
        WaitForFocus(probe, box);
        probe.Key(how == Dismissal::Return ? XK_Return : how == Dismissal::Space ? XK_space : XK_Escape);
        break;
    case Dismissal::CloseBox: probe.SendDeleteWindow(box); break;
    }
}

bool ShowsErrorSign(const testing_x11::Block& block)
{
    // One pixel is enough. Channels 2, 1, 0 of 200, 30, 30 pass; white fails because its lower two
    // exceed 80.
    return std::any_of(block.pixels.begin(), block.pixels.end(), [](std::uint32_t pixel) {
        return testing_x11::Channel(pixel, 2) >= 150 && testing_x11::Channel(pixel, 1) <= 80 &&
               testing_x11::Channel(pixel, 0) <= 80;
    });
}

testing_x11::Block SettledContents(const testing_x11::Probe& probe, Window box, int timeoutMs)
{
    const testing_x11::Geometry geometry = probe.GeometryOf(box);
    testing_x11::Block last;
    int same = 0;
    probe.WaitFor(
        [&] {
            testing_x11::Block now = probe.ReadWindow(box, 0, 0, geometry.width, geometry.height);
            // Counts repeats, not reads: reads A, A, B, B, B that all show the sign give 0, 1, 0,
            // 1, 2, so 2 means three equal reads. A read without the sign also starts the count
            // again.
            same = ShowsErrorSign(now) && now.pixels == last.pixels ? same + 1 : 0;
            last = std::move(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return same >= 2;
        },
        timeoutMs);
    // After a timeout last may hold a half-painted box, so an empty block is returned instead.
    return same >= 2 ? last : testing_x11::Block{};
}

}  // namespace command_test
