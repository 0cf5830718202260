// The X server killed in the middle of presses leaves no shared-memory segment behind: the
// platform marks each segment for removal as soon as it has attached it, so the system removes it
// when the last side lets go, however each side ends. Each round runs the command in a child
// process on a server of its own, kills the server (SIGKILL, as a crash would) once a given press
// has begun, and then looks for segments the child made in /proc/sysvipc/shm.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "afx/wnd.h"
#include "overlay_test_command.h"
#include "run_in_child.h"
#include "scratch_directory.h"
#include "shared_segments.h"
#include "tga_file.h"
#include "win/window.h"
#include "xvfb_server.h"

namespace {

// The ids of the segments that the process pid created and that still exist; pid 0: of every
// segment that exists.
std::vector<std::string> SegmentsMadeBy(pid_t pid)
{
    std::vector<std::string> ids;
    for (const testing_support::SharedSegmentRow& row : testing_support::SharedSegmentsMadeBy(pid))
        ids.push_back(row.id);
    return ids;
}

// Presses Test again and again, writing a byte to the pipe before each press, until the
// connection is lost and the platform ends the process.
[[noreturn]] void PressForever(int announce)
{
    GetSystemMetrics(SM_CXSCREEN);  // the connection is open before the first press
    CWnd owner;
    TgaHeader header{};
    for (;;) {
        const char byte = 'p';
        if (write(announce, &byte, 1) != 1)
            _exit(3);
        RunOverlayTestCommand(owner, header);
    }
}

TEST(ServerLoss, DuringPressesLeavesNoSharedSegment)
{
    const ScratchDirectory folder("quarrin-server-loss");
    ASSERT_TRUE(folder.Ok());
    constexpr int kWidth = 900, kHeight = 600;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    std::mt19937 random(7);
    for (std::uint32_t& p : pixels)
        p = static_cast<std::uint32_t>(random());
    ASSERT_TRUE(testing_tga::WriteFile("test.tga", testing_tga::Tga32Bytes(2, kWidth, kHeight, pixels)));

    // The kill lands mostly during the first press, when the segment is being made and attached,
    // at moments spread over its first part; now and then during a later one, when it is kept
    // between presses.
    constexpr int kRounds = 24;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::string why;
        std::unique_ptr<testing_x11::XvfbServer> server = testing_x11::XvfbServer::Start({}, why);
        ASSERT_NE(server, nullptr) << why;
        // A segment another program left behind names a creator that is long gone, whose process
        // id the child may have been given again: only segments made during the round count.
        const std::vector<std::string> before = SegmentsMadeBy(0);
        int announce[2];
        ASSERT_EQ(pipe(announce), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(announce[0]);
            PressForever(announce[1]);
        }
        close(announce[1]);
        const int pressesBeforeKill = round % 4 == 3 ? 2 : 1;
        int begun = 0;
        pollfd wait{announce[0], POLLIN, 0};
        while (begun < pressesBeforeKill && poll(&wait, 1, 20000) > 0) {
            char byte = 0;
            if (read(announce[0], &byte, 1) != 1)
                break;
            ++begun;
        }
        ASSERT_EQ(begun, pressesBeforeKill) << "the child did not press";
        // Not a wait for anything: the kill's moment, some way into the press.
        if (round % 6 != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(60 * (round % 6)));
        kill(server->ServerPid(), SIGKILL);
        const bool ended = WaitForChild(child, std::chrono::seconds(20));
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        close(announce[0]);
        EXPECT_TRUE(ended) << "the child went on after its server died";
        std::vector<std::string> left;
        for (const std::string& id : SegmentsMadeBy(child))
            if (std::find(before.begin(), before.end(), id) == before.end())
                left.push_back(id);
        EXPECT_TRUE(left.empty()) << left.size() << " segment(s) left behind, the first id " << left.front();
        for (const std::string& id : left) {  // do not leave them to the machine either
            // Best effort: the test has failed already, and a segment gone meanwhile is no matter.
            [[maybe_unused]] const int status = std::system(("ipcrm -m " + id + " >/dev/null 2>&1").c_str());
        }
    }
}

}  // namespace
