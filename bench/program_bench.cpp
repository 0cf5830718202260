// The real program as a user meets it, on private Xvfb servers of 2048x1536, pressed through XTest,
// beside the least a press must do: one XGetImage, the kernel and one XPutImage by another client
// (the floor), measured in the same run.
//
// Round trips: the program reaches the server through a proxy of the bench's own (x11_link_proxy.h)
// that holds every chunk 35 ms each way, as a slow network does (ssh -X, a VPN), and notes each
// request and reply. A request sent after the reply to an earlier one has come is one that waited
// for it; the longest chain of such waits is the number of round trips, which the proxy's delay
// makes plain both in the count and in the time. Debian's xtrace names every request but adds no
// delay and says nothing of when the client sent what; the proxy needs only the protocol's
// framing. Three links: the proxy reaches the server by its Unix socket (the program's shared
// memory can be attached), by TCP (the server refuses the attach, as over ssh -X), and a server
// without MIT-SHM. Start-up is counted to the dialog shown; a press from the button's release to
// the block drawn and the program quiet again.
//
// Key to pixel: the program on its own local connection, the time from the button's release to
// the moment the block's first and last columns show the blend (pressed_block.h), the first press
// of a program started afresh and later presses of the same program, each over the block as it
// was; and the floor over the same block, taking turns with the presses.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plain_get_put.h"
#include "pressed_block.h"
#include "program_run.h"
#include "round_trips.h"
#include "scratch_directory.h"
#include "tga_file.h"
#include "x11_link_proxy.h"
#include "x11_probe.h"
#include "xvfb_server.h"
#include "now_ns.h"

namespace {

using bench_x11::NowNs;
using bench_x11::RoundTrips;

constexpr int kBlockX = 100, kBlockY = 100;
constexpr int kDelayMs = 35;
constexpr int kQuietMs = 400;  // the link idle this long: the program has nothing more to ask
constexpr int kStarts = 5;     // programs started afresh for the first press
constexpr int kLaterPresses = 8;

double Ms(std::int64_t from, std::int64_t to)
{
    return static_cast<double>(to - from) / 1e6;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::uint32_t Desktop(int x, int y)
{
    return static_cast<std::uint32_t>((x * 7) & 0xFF) | (static_cast<std::uint32_t>((y * 3) & 0xFF) << 8) |
           (static_cast<std::uint32_t>((x ^ y) & 0xFF) << 16);
}

// A folder of its own for test.tga, removed with the object.
bool WritePicture(const std::string& folder, const bench_x11::PressedBlock& block)
{
    return testing_tga::WriteFile(folder + "/test.tga",
                                  testing_tga::Tga32Bytes(2, block.Width(), block.Height(), block.FilePixels()));
}

int DisplayNumber(const std::string& name)
{
    return std::atoi(name.c_str() + name.find(':') + 1);
}

struct Counted {
    RoundTrips trips;
    double ms = -1;
};

struct LinkFigures {
    const char* name = "";
    bool measured = false;
    Counted start, first, later, floor;
};

// One link: start-up, a first and a later press of a 256x256 image, and the floor.
LinkFigures OverSlowLink(const char* name, bool sharedMemory, bool overTcp)
{
    LinkFigures figures;
    figures.name = name;
    std::string why;
    testing_x11::ServerOptions options;
    options.width = 2048;
    options.height = 1536;
    options.sharedMemory = sharedMemory;
    options.listenTcp = overTcp;
    const auto server = testing_x11::XvfbServer::Start(options, why);
    if (server == nullptr) {
        std::fprintf(stderr, "program bench: %s\n", why.c_str());
        return figures;
    }
    testing_x11::Probe probe(testing_x11::ErrorHandler::IgnoreErrors);
    probe.FillRoot(Desktop);
    const ScratchDirectory folder("quarrin-program-bench");
    const auto proxy = bench_x11::LinkProxy::Start({DisplayNumber(server->DisplayName()), overTcp, kDelayMs}, why);
    if (proxy == nullptr || !folder.Ok()) {
        std::fprintf(stderr, "program bench: %s\n", proxy == nullptr ? why.c_str() : "no folder");
        return figures;
    }
    bench_x11::ProgramRun program(folder.Path(), proxy->DisplayName());
    const std::int64_t shown = program.WaitForDialog(probe, 30000);
    if (shown < 0 || !proxy->WaitForQuiet(kQuietMs, 20000)) {
        std::fprintf(stderr, "program bench: the dialog did not come over the %s link\n", name);
        return figures;
    }
    constexpr std::uint32_t kProgram = 0;  // the proxy's first connection
    figures.start = {bench_x11::CountRoundTrips(proxy->Events(), kProgram, 0, shown), Ms(program.StartedNs(), shown)};

    bench_x11::PressedBlock block(probe.Connection(), kBlockX, kBlockY, 256, 256);
    if (!block.Ok() || !WritePicture(folder.Path(), block))
        return figures;
    for (Counted* press : {&figures.first, &figures.later}) {
        block.Restore();
        program.PressDown(probe);
        proxy->WaitForQuiet(kQuietMs, 20000);
        const std::int64_t start = program.Release(probe);
        const std::int64_t drawn = block.WaitUntilBlended(30000);
        proxy->WaitForQuiet(kQuietMs, 20000);
        if (drawn < 0) {
            std::fprintf(stderr, "program bench: a press over the %s link drew nothing\n", name);
            return figures;
        }
        *press = {bench_x11::CountRoundTrips(proxy->Events(), kProgram, start, NowNs()), Ms(start, drawn)};
    }

    bench_x11::PlainGetPut floor(proxy->DisplayName());
    if (!floor.Ok())
        return figures;
    const std::uint32_t floorConnection = proxy->Connections() - 1;
    block.Restore();
    proxy->WaitForQuiet(kQuietMs, 20000);
    const std::int64_t start = NowNs();
    floor.Press(kBlockX, kBlockY, block.Width(), block.Height(), block.Picture());
    const std::int64_t drawn = block.WaitUntilBlended(30000);
    figures.floor = {bench_x11::CountRoundTrips(proxy->Events(), floorConnection, start, NowNs()), Ms(start, drawn)};
    figures.measured = drawn >= 0;
    return figures;
}

struct KeyFigures {
    int width = 0, height = 0;
    std::vector<double> first, later, floor;
};

// Presses of a fresh program and of the same one again, beside the floor, on a local connection.
bool KeyToPixel(int width, int height, KeyFigures& figures)
{
    figures.width = width;
    figures.height = height;
    std::string why;
    testing_x11::ServerOptions options;
    options.width = 2048;
    options.height = 1536;
    const auto server = testing_x11::XvfbServer::Start(options, why);
    if (server == nullptr) {
        std::fprintf(stderr, "program bench: %s\n", why.c_str());
        return false;
    }
    testing_x11::Probe probe(testing_x11::ErrorHandler::IgnoreErrors);
    probe.FillRoot(Desktop);
    bench_x11::PlainGetPut floor(server->DisplayName());
    const ScratchDirectory folder("quarrin-program-bench");
    if (!floor.Ok() || !folder.Ok())
        return false;
    for (int run = 0; run < kStarts; ++run) {
        bench_x11::ProgramRun program(folder.Path(), server->DisplayName());
        if (program.WaitForDialog(probe, 30000) < 0) {
            std::fprintf(stderr, "program bench: the dialog did not come\n");
            return false;
        }
        // Let it paint the dialog before the block is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        probe.Sync();
        bench_x11::PressedBlock block(probe.Connection(), kBlockX, kBlockY, width, height);
        if (!block.Ok() || !WritePicture(folder.Path(), block))
            return false;
        for (int press = 0; press <= kLaterPresses; ++press) {
            block.Restore();
            program.PressDown(probe);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            const std::int64_t start = program.Release(probe);
            const std::int64_t drawn = block.WaitUntilBlended(10000);
            if (drawn < 0) {
                std::fprintf(stderr, "program bench: a press drew nothing\n");
                return false;
            }
            (press == 0 ? figures.first : figures.later).push_back(Ms(start, drawn));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the press ends its release

            block.Restore();
            const std::int64_t floorStart = NowNs();
            floor.Press(kBlockX, kBlockY, width, height, block.Picture());
            const std::int64_t floorDrawn = block.WaitUntilBlended(10000);
            if (floorDrawn >= 0)
                figures.floor.push_back(Ms(floorStart, floorDrawn));
        }
    }
    return !figures.floor.empty();
}

void PrintCounted(const char* link, const char* what, const Counted& counted)
{
    std::printf("%-16s %-26s %7d %9d %9d %10.0f\n", link, what, counted.trips.waits, counted.trips.replies,
                counted.trips.requests, counted.ms);
}

}  // namespace

int main()
{
    std::vector<LinkFigures> links;
    links.push_back(OverSlowLink("shared memory", true, false));
    links.push_back(OverSlowLink("TCP, refused", true, true));
    links.push_back(OverSlowLink("no MIT-SHM", false, false));

    std::vector<KeyFigures> keys(2);
    const bool large = KeyToPixel(1920, 1080, keys[0]);
    const bool small = KeyToPixel(256, 256, keys[1]);

    std::printf(
        "\nThe program over a link of %d ms each way (about %d ms a round trip), a 256x256 image, Xvfb 2048x1536:\n"
        "round trips (requests that waited for an answer, in the longest chain), requests with a reply, requests,\n"
        "and ms (start-up: to the dialog shown; a press: from the button's release to the block drawn).\n"
        "Links: the proxy reaches the server by its socket (shared memory attaches), by TCP (the attach is refused,\n"
        "as over ssh -X), or a server without MIT-SHM. Floor: XGetImage, kernel, XPutImage, XSync by another client.\n",
        kDelayMs, 2 * kDelayMs);
    std::printf("%-16s %-26s %7s %9s %9s %10s\n", "link", "", "trips", "replies", "requests", "ms");
    for (const LinkFigures& link : links) {
        if (!link.measured)
            continue;
        PrintCounted(link.name, "start-up", link.start);
        PrintCounted(link.name, "first press", link.first);
        PrintCounted(link.name, "later press", link.later);
        PrintCounted(link.name, "floor", link.floor);
    }

    std::printf(
        "\nKey to pixel on Xvfb 2048x1536, local connection: ms from the button's release to the block's first and\n"
        "last columns showing the blend; the first press of each of %d programs started afresh, the median of %d\n"
        "later presses of each, and the median floor (XGetImage, kernel, XPutImage, XSync by another client) taking\n"
        "turns with them over the same block.\n",
        kStarts, kLaterPresses);
    std::printf("%-10s %10s %10s %10s %12s %12s\n", "block", "first", "later", "floor", "first/floor", "later/floor");
    for (const KeyFigures& key : keys) {
        if (key.floor.empty())
            continue;
        const double first = Median(key.first), later = Median(key.later), floor = Median(key.floor);
        std::printf("%4dx%-5d %10.2f %10.2f %10.2f %11.2fx %11.2fx\n", key.width, key.height, first, later, floor,
                    first / floor, later / floor);
    }
    const bool measured = std::all_of(links.begin(), links.end(), [](const LinkFigures& l) { return l.measured; });
    return measured && large && small ? 0 : 1;
}
