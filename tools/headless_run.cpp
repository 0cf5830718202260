// What `make run` does where there is no X display: starts a private Xvfb with openbox on it, so the
// dialog has the frame, title, icon and close box a desktop gives it, starts the program in the
// folder that holds test.tga, presses Test as a user would, saves a PNG of the screen, prints its
// path and ends the program.
//
// Usage: quarrin_headless_run <program> <folder with test.tga> <screenshot.png>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "x11_probe.h"
#include "xvfb_server.h"

namespace {

// A desktop to blend over: soft diagonal stripes with a grid.
std::uint32_t Desktop(int x, int y)
{
    const bool stripe = ((x + y) / 40) % 2 == 0;
    const bool grid = x % 64 == 0 || y % 64 == 0;
    const unsigned r = grid     ? 90
                       : stripe ? 52
                                : 40,
                   g = grid     ? 110
                       : stripe ? 96
                                : 78,
                   b = grid     ? 140
                       : stripe ? 128
                                : 108;
    return b | (g << 8) | (r << 16);
}

int Fail(const std::string& why, pid_t program)
{
    std::fprintf(stderr, "headless run: %s\n", why.c_str());
    if (program > 0) {
        kill(program, SIGTERM);
        waitpid(program, nullptr, 0);
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <program> <folder with test.tga> <screenshot.png>\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1], folder = argv[2], screenshot = argv[3];

    std::string why;
    testing_x11::ServerOptions options;
    options.windowManager = true;
    auto server = testing_x11::XvfbServer::Start(options, why);
    if (!server)
        return Fail(why, -1);
    std::printf("private X server on %s, with openbox\n", server->DisplayName().c_str());
    testing_x11::Probe probe(testing_x11::ErrorHandler::IgnoreErrors);
    probe.FillRoot(Desktop);

    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0)
        return Fail("cannot start the program", -1);

    Window dialog = 0;
    if (!probe.WaitFor([&] {
            const auto found = probe.FindTopLevels("Quarrin");
            dialog = found.empty() ? 0 : found.front();
            return dialog != 0 && probe.IsShown(dialog);
        }))
        return Fail("the program's window did not appear", child);

    // The Test button is the dialog's leftmost child.
    Window test = 0;
    int leftmost = 1 << 30;
    for (Window button : probe.Children(dialog)) {
        const testing_x11::Geometry g = probe.GeometryOf(button);
        if (g.x < leftmost) {
            leftmost = g.x;
            test = button;
        }
    }
    if (test == 0)
        return Fail("the dialog has no buttons", child);
    const testing_x11::Geometry button = probe.GeometryOf(test);
    const testing_x11::Block before = probe.ReadScreen(100, 100, 400, 200);
    probe.Click(button.x + button.width / 2, button.y + button.height / 2);
    const bool blended =
        probe.WaitFor([&] { return probe.ReadScreen(100, 100, 400, 200).pixels != before.pixels; }, 3000);
    // The picture is taken once the screen holds still: the button has repainted after its release
    // and the window manager has drawn the frame as focused.
    testing_x11::Block screen = probe.ReadScreen(0, 0, probe.ScreenWidth(), probe.ScreenHeight());
    probe.WaitFor(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            testing_x11::Block now = probe.ReadScreen(0, 0, probe.ScreenWidth(), probe.ScreenHeight());
            const bool still = now.pixels == screen.pixels;
            screen = std::move(now);
            return still;
        },
        3000);
    if (!testing_x11::SavePng(screenshot, screen))
        return Fail("cannot write " + screenshot, child);
    std::printf("%s\n", blended ? "Test pressed: the image is blended at (100, 100)"
                                : "Test pressed: nothing changed at (100, 100) (is test.tga there?)");
    std::printf("screenshot: %s\n", screenshot.c_str());

    probe.Key(XK_Escape);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : Fail("the program failed", -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Fail("the program did not end on Escape", child);
}
