// Many runs in a row give back everything they take: descriptors, heap blocks, and the platform's
// resources on the X server (windows, GCs, pixmaps, pictures...), counted by the X-Resource
// extension for the platform's own client.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <cstdio>
#include <map>

#include "box_driver.h"
#include "box_fixture.h"
#include "counted_heap_blocks.h"
#include "open_files.h"
#include "overlay_test_command.h"
#include "platform_pump.h"
#include "tga_picture.h"

namespace command_test {
namespace {

[[maybe_unused]] testing::Environment* const g_display = UseDisplay({640, 480, 24, false});

constexpr int kWarmUpRuns = 20;
constexpr int kRuns = 200;
// Heap blocks the runs may leave, counted on the thread that runs them: a cache that fills once
// (Xlib keeps the records of queued events for reuse, as many as were ever queued at once) but
// fewer than one block in four runs, so that a block lost on every run fails.
constexpr long kBlockSlack = kRuns / 4;

struct RunCase {
    const char* name;
    std::uint8_t imageType;
    int boxesPerRun;
};

void PrintTo(const RunCase& runCase, std::ostream* out)
{
    *out << runCase.name;
}

constexpr RunCase kRunCases[] = {
    {"Blended", 2, 0},
    {"Refused", 10, 1},
};

struct Holdings {
    std::size_t files = 0;
    std::map<std::string, unsigned> xResources;  // by type name
};

std::string AtomName(Display* display, Atom atom)
{
    char* name = XGetAtomName(display, atom);
    std::string result = name != nullptr ? name : std::to_string(atom);
    if (name != nullptr)
        XFree(name);
    return result;
}

// What the platform's client holds on the server: asked through the probe, about the client that
// owns the given window.
std::map<std::string, unsigned> XResourcesOf(const testing_x11::Probe& probe, Window ofTheClient)
{
    std::map<std::string, unsigned> counts;
    int typeCount = 0;
    XResType* types = nullptr;
    if (XResQueryClientResources(probe.Connection(), ofTheClient, &typeCount, &types) == 0)
        return counts;
    for (int i = 0; i < typeCount; ++i)
        counts[AtomName(probe.Connection(), types[i].resource_type)] = types[i].count;
    XFree(types);
    return counts;
}

Holdings Measure(const testing_x11::Probe& probe, Window ofTheClient)
{
    testing_x11::PumpPending();
    Holdings holdings;
    holdings.files = testing_support::OpenFileCount();
    holdings.xResources = XResourcesOf(probe, ofTheClient);
    return holdings;
}

class RepeatedRuns : public BoxTest, public testing::WithParamInterface<RunCase> {
protected:
    // Runs the command count times while a driver closes each box it shows; how many it closed.
    // heapBlocks: the blocks the runs left on the heap, pending events and all.
    int Runs(int count, long* heapBlocks = nullptr)
    {
        BoxDriver closer([](testing_x11::Probe&) {});
        {
            const CountedHeapBlocks counting;
            for (int i = 0; i < count; ++i)
                RunOverlayTestCommand(owner->Wnd(), header);
            testing_x11::PumpPending();
            if (heapBlocks != nullptr)
                *heapBlocks = counting.Net();
        }
        return closer.ClosedAfterScript();
    }
};

TEST_P(RepeatedRuns, GiveBackWhatTheyTake)
{
    const RunCase& runCase = GetParam();
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(XResQueryExtension(probe.Connection(), &eventBase, &errorBase)) << "no X-Resource extension";
    ASSERT_TRUE(WriteTestTga(VariedPicture(64, 48), runCase.imageType));

    // The first runs make what lasts for the program's life: the font, the box's window class,
    // the glyphs of its text.
    ASSERT_EQ(Runs(kWarmUpRuns), runCase.boxesPerRun * kWarmUpRuns);
    const Holdings before = Measure(probe, owner->XWindow());
    ASSERT_FALSE(before.xResources.empty()) << "the X-Resource extension says nothing of the platform's client";

    long heapBlocks = 0;
    ASSERT_EQ(Runs(kRuns, &heapBlocks), runCase.boxesPerRun * kRuns);
    const Holdings after = Measure(probe, owner->XWindow());

    std::printf("after %d runs: %zu descriptors (%zu before), %+ld heap blocks, X resources:", kRuns, after.files,
                before.files, heapBlocks);
    for (const auto& [type, count] : after.xResources)
        std::printf(" %s %u", type.c_str(), count);
    std::printf("\n");
    EXPECT_EQ(after.files, before.files) << "open descriptors";
    EXPECT_EQ(after.xResources, before.xResources) << "X resources of the platform's client, by type";
    if (CountedHeapBlocks::Counted()) {
        EXPECT_LT(heapBlocks, kBlockSlack) << "heap blocks left by " << kRuns << " runs";
    } else {
        std::printf(
            "heap blocks not counted: AddressSanitizer's allocator stays in place, and its leak check at "
            "exit stands in for this one\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, RepeatedRuns, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace command_test
