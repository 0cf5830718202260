// Times every row of the kernel table side by side: the kernel the program calls, the same rule
// other ways, memcpy of the same bytes, and other libraries' blends, on square blocks from 16x16
// (inside L1) to 4096x4096 (main memory) and four alpha mixes. Google Benchmark drives it and
// writes its JSON (--benchmark_out); each benchmark's counters are every row's nanoseconds and
// cycles per pixel, and the core clock they were counted with.
//
// The machines we measure on are shared and their speed drifts from second to second, so within
// each round the rows take turns on the same data, each starting the round in turn, and each
// figure is the fastest turn that row had: the ratios compare like with like.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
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

// Blocks start on a page, as a bitmap's bits do, so that where the allocator happens to put them
// does not move the figures: a source and a destination whose addresses differ by a little more
// than a multiple of 4 KiB make the processor hold loads back behind stores they only seem to
// overlap, and on a run after a larger block was freed the heap places them so.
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

// A branch predictor learns the alpha of a small block that comes round again and again, which no
// real image does: small blocks take turns from enough different sources that a row sees 64K
// pixels (256 KiB, within L2) before the first comes back. The destination stays one block, in
// the cache its size names.
constexpr std::size_t kPixelsBeforeRepeating = 64 * 1024;

// The rows this processor and build can run, in the table's order.
std::vector<const BlendKernel*> g_rows;

// Fastest turns by benchmark and row, for the summary after the run.
struct Figures {
    std::vector<double> ns;  // per row, nanoseconds a pixel
    double cyclesPerNs = 0;
};
std::map<std::string, Figures> g_figures;

std::string Key(Alpha alpha, int side)
{
    return std::string(Name(alpha)) + "/" + std::to_string(side);
}

void TimeRows(benchmark::State& state, Alpha alpha, int side)
{
    const std::size_t pixels = static_cast<std::size_t>(side) * side;
    const std::size_t copies = std::max<std::size_t>(1, kPixelsBeforeRepeating / pixels);
    std::vector<Pixels> straight, premultiplied;
    for (std::size_t i = 0; i < copies; ++i) {
        straight.push_back(MakeSource(side, alpha, static_cast<unsigned>(i)));
        premultiplied.push_back(Premultiplied(straight.back()));
    }
    Pixels destination(pixels, 0x00808080u);
    const std::size_t rowCount = g_rows.size();
    std::vector<std::vector<std::function<void()>>> work(copies);
    for (std::size_t i = 0; i < copies; ++i)
        for (const BlendKernel* row : g_rows)
            work[i].push_back(BindBlend(
                *row, BlendBlock{side, side, straight[i].data(), premultiplied[i].data(), destination.data()}));

    std::vector<double> fastest(rowCount, std::numeric_limits<double>::max());
    double cyclesPerNs = 0;
    std::size_t round = 0;
    for (auto _ : state) {
        std::vector<std::function<void()>>& turn = work[round % copies];
        for (std::size_t k = 0; k < rowCount; ++k) {
            const std::size_t r = (round + k) % rowCount;
            if (!turn[r])
                continue;
            const auto start = std::chrono::steady_clock::now();
            turn[r]();
            const auto end = std::chrono::steady_clock::now();
            benchmark::ClobberMemory();
            fastest[r] = std::min(fastest[r], std::chrono::duration<double, std::nano>(end - start).count() /
                                                  static_cast<double>(pixels));
        }
        cyclesPerNs = std::max(cyclesPerNs, CoreCyclesPerNanosecond());
        benchmark::DoNotOptimize(destination.data());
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
    g_figures[Key(alpha, side)] = Figures{fastest, cyclesPerNs};
}

// What lscpu calls the model name: the processor's brand string.
std::string ModelName()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos)
                return line.substr(line.find_first_not_of(' ', colon + 1));
        }
    }
    return "unknown";
}

// One line per benchmark while it runs; the figures are in the summary and the JSON.
class ProgressReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            std::printf("%-20s %6.0f rounds\n", run.benchmark_name().c_str(), run.counters.at("rounds").value);
            std::fflush(stdout);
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

    std::printf("\nns per pixel, fastest turn\n");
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
    std::printf("\nat 1024x1024: the kernel over the fastest row of its rule; cycles a pixel at the core clock\n");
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
        std::printf("%-7s kernel %.3f ns (%.2f cycles), fastest %s %.3f ns (%.2f cycles): %.2fx  [%.2f GHz]\n",
                    Name(alpha), f.ns[kernel], f.ns[kernel] * f.cyclesPerNs, g_rows[best]->name, f.ns[best],
                    f.ns[best] * f.cyclesPerNs, f.ns[kernel] / f.ns[best], f.cyclesPerNs);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    for (const BlendKernel& kernel : BlendKernels())
        if (kernel.unavailable() == nullptr)
            g_rows.push_back(&kernel);
    for (Alpha alpha : kAlphas)
        for (int side : kSides)
            benchmark::RegisterBenchmark(("blend/" + Key(alpha, side)).c_str(), TimeRows, alpha, side)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(side >= 2048 ? 2.0 : 0.5);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("model name", ModelName());
    for (const BlendKernel& kernel : BlendKernels()) {
        const char* why = kernel.unavailable();
        benchmark::AddCustomContext(std::string("row ") + kernel.name,
                                    why != nullptr ? std::string("left out: ") + why
                                                   : std::string(kernel.instructionSet) + "; " + kernel.rule +
                                                         (ExactRule(kernel) ? "; the program's rule" : ""));
    }
    ProgressReporter progress;
    benchmark::RunSpecifiedBenchmarks(&progress);
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
