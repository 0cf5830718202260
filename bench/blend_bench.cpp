// Times every row of the kernel table side by side: the kernel the program calls, the same rule
// other ways, memcpy of the same bytes, and other libraries' blends, on square blocks from 16x16
// (inside L1) to 4096x4096 (main memory) and four alpha mixes. Google Benchmark drives it and
// writes its JSON (--benchmark_out); each benchmark's counters are every row's nanoseconds and
// cycles per pixel, and the core clock they were counted with.
//
// The machines we measure on are shared and their speed drifts from second to second, so within
// each round the rows take turns on the same data, each starting the round in turn, and each
// figure is the fastest turn that row had over a few sweeps of all the blocks: the ratios compare
// like with like.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "blend_kernel_table.h"
#include "core_clock.h"

namespace {

enum class Alpha { Opaque, Mixed, Runs, Transparent };
constexpr Alpha kAlphas[] = {Alpha::Opaque, Alpha::Mixed, Alpha::Runs, Alpha::Transparent};
constexpr int kSides[] = {16, 32, 64, 128, 256, 512, 1024, 2048, 4096};

// Where the blocks lie moves the figures as much as the code does, so it is fixed: every block
// starts on a page, and the destination half a page past one. Left to the heap, a source and a
// destination a little more than a multiple of 4 KiB apart make the processor hold loads back
// behind stores they only seem to overlap (twice the time for some rows, after a larger block
// was freed); blocks that agree in every low address bit compete for the same cache sets (a
// quarter more time for every row at 2048x2048, where the blocks just overflow L3).
template <typename T>
struct PageAligned {
    using value_type = T;
    static constexpr std::align_val_t kPage{4096};
    PageAligned() = default;
    template <typename U>
    PageAligned(const PageAligned<U>&)
    {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kPage)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, kPage); }
    bool operator==(const PageAligned&) const = default;
};
using Pixels = std::vector<std::uint32_t, PageAligned<std::uint32_t>>;

const char* Name(Alpha alpha)
{
    switch (alpha) {
    case Alpha::Opaque: return "opaque";
    case Alpha::Mixed: return "mixed";
    case Alpha::Runs: return "runs";
    case Alpha::Transparent: return "clear";
    }
    return "?";
}

// opaque: all 255. mixed: a quarter 0, a quarter 255, the rest between, in random order. runs:
// runs of 64 pixels, a quarter of them 0, the others mixed. clear: all 0. Random with a fixed
// seed per source.
Pixels MakeSource(int side, Alpha alpha, unsigned seed)
{
    std::mt19937 random(20261222 + seed);  // 32-bit results, kept in uint32_t
    Pixels pixels(static_cast<std::size_t>(side) * side);
    const auto between = [&] { return static_cast<std::uint32_t>(1 + random() % 254); };
    const auto mixed = [&] {
        const auto pick = random() % 4;
        return pick == 0 ? 0u : pick == 1 ? 255u : between();
    };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::uint32_t a = 255;
        switch (alpha) {
        case Alpha::Opaque: a = 255; break;
        case Alpha::Mixed: a = mixed(); break;
        case Alpha::Runs: a = (i / 64) % 4 == 0 ? 0u : mixed(); break;
        case Alpha::Transparent: a = 0; break;
        }
        pixels[i] = (static_cast<std::uint32_t>(random()) & 0x00FFFFFFu) | (a << 24);
    }
    return pixels;
}

// The same source with its colour multiplied by its alpha, as pixman and libyuv take it.
Pixels Premultiplied(const Pixels& pixels)
{
    Pixels result(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t p = pixels[i], a = p >> 24;
        std::uint32_t q = p & 0xFF000000u;
        for (unsigned shift = 0; shift < 24; shift += 8)
            q |= ((((p >> shift) & 0xFF) * a + 127) / 255) << shift;
        result[i] = q;
    }
    return result;
}

// Each turn blends at least 64K pixels (256 KiB of source, within L2): a small block that comes
// round again and again would let a branch predictor learn its alpha, which no real image does,
// and a turn of a few hundred nanoseconds is mostly the clock's own cost. Small blocks take their
// turn over that many different sources in a row, onto the same destination block, which stays
// in the cache its size names.
constexpr std::size_t kPixelsATurn = 64 * 1024;

// The rows this processor and build can run, in the table's order.
std::vector<const BlendKernel*> g_rows;

// The whole set of blocks is measured a few times over, one sweep after another, so that a burst
// of load from the machine's other users spoils at most one sweep's figures for a block.
constexpr int kSweeps = 3;

// Fastest turns by block and row over the sweeps, for the summary after the run.
struct Figures {
    std::vector<double> ns, cycles;  // per row, a pixel
};
std::map<std::string, Figures> g_figures;

std::string Key(Alpha alpha, int side)
{
    return std::string(Name(alpha)) + "/" + std::to_string(side);
}

void TimeRows(benchmark::State& state, int side, Alpha alpha)
{
    const std::size_t pixels = static_cast<std::size_t>(side) * side;
    const std::size_t copies = std::max<std::size_t>(1, kPixelsATurn / pixels);
    std::vector<Pixels> straight, premultiplied;
    for (std::size_t i = 0; i < copies; ++i) {
        straight.push_back(MakeSource(side, alpha, static_cast<unsigned>(i)));
        premultiplied.push_back(Premultiplied(straight.back()));
    }
    constexpr std::size_t kHalfPage = 512;  // pixels
    Pixels destinationBuffer(kHalfPage + pixels, 0x00808080u);
    std::uint32_t* const destination = destinationBuffer.data() + kHalfPage;
    const std::size_t rowCount = g_rows.size();
    // work[row][copy]: the row's blend of one source onto the destination.
    std::vector<std::vector<std::function<void()>>> work(rowCount);
    for (std::size_t r = 0; r < rowCount; ++r)
        for (std::size_t i = 0; i < copies; ++i)
            work[r].push_back(BindBlend(
                *g_rows[r], BlendBlock{side, side, straight[i].data(), premultiplied[i].data(), destination}));

    std::vector<double> fastest(rowCount, std::numeric_limits<double>::max());
    const double pixelsATurn = static_cast<double>(pixels * copies);
    double cyclesPerNs = 0;
    std::size_t round = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < rowCount; ++k) {
            const std::size_t r = (round + k) % rowCount;
            if (!work[r].front())
                continue;
            const auto start = std::chrono::steady_clock::now();
            for (const std::function<void()>& blend : work[r])
                blend();
            const auto end = std::chrono::steady_clock::now();
            benchmark::ClobberMemory();
            fastest[r] =
                std::min(fastest[r], std::chrono::duration<double, std::nano>(end - start).count() / pixelsATurn);
        }
        cyclesPerNs = std::max(cyclesPerNs, CoreCyclesPerNanosecond());
        benchmark::DoNotOptimize(destination);
        ++round;
    }
    for (std::size_t r = 0; r < rowCount; ++r) {
        if (fastest[r] == std::numeric_limits<double>::max())
            continue;  // could not be set up for this block
        state.counters[std::string(g_rows[r]->name) + " ns/px"] = fastest[r];
        state.counters[std::string(g_rows[r]->name) + " cycles/px"] = fastest[r] * cyclesPerNs;
    }
    state.counters["core GHz"] = cyclesPerNs;
    state.counters["rounds"] = static_cast<double>(round);
}

// A field of /proc/cpuinfo for the first processor, as lscpu shows it ("model name" is its
// "Model name"), or "unknown".
std::string CpuInfo(const std::string& field)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || line.compare(0, field.size(), field) != 0 ||
            line.find_first_not_of(" \t", field.size()) != colon)
            continue;
        const std::size_t value = line.find_first_not_of(' ', colon + 1);
        return value == std::string::npos ? "" : line.substr(value);
    }
    return "unknown";
}

// One line per benchmark while it runs; keeps each row's fastest sweep of each block from the
// figures Google Benchmark reports (and writes to its JSON) for the summary.
class SweepReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            std::printf("%-36s %6.0f rounds\n", name.c_str(), run.counters.at("rounds").value);
            std::fflush(stdout);
            // blend/<alpha>/<side>/sweep<n>...: the block is what comes before the sweep.
            const std::size_t sweep = name.find("/sweep");
            const std::string key = name.substr(std::strlen("blend/"), sweep - std::strlen("blend/"));
            auto [found, first] = g_figures.try_emplace(key);
            Figures& best = found->second;
            if (first)
                best = Figures{std::vector<double>(g_rows.size(), std::numeric_limits<double>::max()),
                               std::vector<double>(g_rows.size(), 0)};
            for (std::size_t r = 0; r < g_rows.size(); ++r) {
                const auto ns = run.counters.find(std::string(g_rows[r]->name) + " ns/px");
                const auto cycles = run.counters.find(std::string(g_rows[r]->name) + " cycles/px");
                if (ns != run.counters.end() && cycles != run.counters.end() && ns->second.value < best.ns[r]) {
                    best.ns[r] = ns->second.value;
                    best.cycles[r] = cycles->second.value;
                }
            }
        }
    }
};

bool ExactRule(const BlendKernel& kernel)
{
    return kernel.blend != nullptr;
}

void PrintSummary()
{
    std::printf("\nWhat each row computes:\n");
    for (const BlendKernel* row : g_rows)
        std::printf("  %-12s %-8s %s\n", row->name, row->instructionSet, row->rule);
    for (const BlendKernel& kernel : BlendKernels())
        if (kernel.unavailable() != nullptr)
            std::printf("  %-12s left out: %s\n", kernel.name, kernel.unavailable());

    std::printf("\nns per pixel, fastest turn of %d sweeps\n", kSweeps);
    std::printf("%-7s %5s", "alpha", "side");
    for (const BlendKernel* row : g_rows)
        std::printf(" %11s", row->name);
    std::printf("\n");
    for (Alpha alpha : kAlphas) {
        for (int side : kSides) {
            const auto found = g_figures.find(Key(alpha, side));
            if (found == g_figures.end())
                continue;  // filtered out on the command line
            std::printf("%-7s %5d", Name(alpha), side);
            for (double ns : found->second.ns)
                std::printf(" %11.3f", ns);
            std::printf("\n");
        }
    }

    // The cost of the kernel's constraints: its time over the fastest row of the same rule.
    std::printf("\nat 1024x1024: the kernel over the fastest row of its rule (cycles a pixel at the core clock)\n");
    for (Alpha alpha : kAlphas) {
        const auto found = g_figures.find(Key(alpha, 1024));
        if (found == g_figures.end())
            continue;
        const Figures& f = found->second;
        std::size_t kernel = g_rows.size(), best = g_rows.size();
        for (std::size_t r = 0; r < g_rows.size(); ++r) {
            if (!ExactRule(*g_rows[r]))
                continue;
            if (std::string(g_rows[r]->name) == "kernel")
                kernel = r;
            if (best == g_rows.size() || f.ns[r] < f.ns[best])
                best = r;
        }
        if (kernel == g_rows.size())
            continue;  // the processor has no MMX
        std::printf("%-7s kernel %.3f ns (%.2f cycles), fastest %s %.3f ns (%.2f cycles): %.2fx", Name(alpha),
                    f.ns[kernel], f.cycles[kernel], g_rows[best]->name, f.ns[best], f.cycles[best],
                    f.ns[kernel] / f.ns[best]);
        for (std::size_t r = 0; r < g_rows.size(); ++r)
            if (std::string(g_rows[r]->name) == "pixman")
                std::printf("; %s over pixman %.2fx", g_rows[best]->name, f.ns[best] / f.ns[r]);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    for (const BlendKernel& kernel : BlendKernels())
        if (kernel.unavailable() == nullptr)
            g_rows.push_back(&kernel);
    for (int sweep = 1; sweep <= kSweeps; ++sweep)
        for (Alpha alpha : kAlphas)
            for (int side : kSides)
                benchmark::RegisterBenchmark(("blend/" + Key(alpha, side) + "/sweep" + std::to_string(sweep)).c_str(),
                                             TimeRows, side, alpha)
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(side >= 2048 ? 1.0 : 0.25);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (const char* field : {"model name", "cpu family", "model"})
        benchmark::AddCustomContext(field, CpuInfo(field));
    // The table's order, which the context's own (alphabetical) does not keep.
    std::string order;
    for (const BlendKernel& kernel : BlendKernels())
        order += (order.empty() ? "" : ", ") + std::string(kernel.name);
    benchmark::AddCustomContext("rows", order);
    for (const BlendKernel& kernel : BlendKernels()) {
        const char* why = kernel.unavailable();
        benchmark::AddCustomContext(std::string("row ") + kernel.name,
                                    why != nullptr ? std::string("left out: ") + why
                                                   : std::string(kernel.instructionSet) + "; " + kernel.rule +
                                                         (ExactRule(kernel) ? "; the program's rule" : ""));
    }
    SweepReporter sweeps;
    benchmark::RunSpecifiedBenchmarks(&sweeps);
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
