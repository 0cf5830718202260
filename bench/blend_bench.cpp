// Times the MMX kernel against the plain scalar rule and against memcpy of the same bytes, then
// prints nanoseconds per pixel and the ratios from this one run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "blend_pixels_mmx.h"
#include "scalar_blend.h"

namespace {

enum class Alpha { Mixed, Opaque };
enum class Routine { Mmx, Scalar, Memcpy };

const char* Name(Alpha alpha) { return alpha == Alpha::Mixed ? "mixed" : "opaque"; }
const char* Name(Routine routine)
{
    switch (routine) {
    case Routine::Mmx: return "mmx";
    case Routine::Scalar: return "scalar";
    case Routine::Memcpy: return "memcpy";
    }
    return "?";
}

// Mixed alpha: a quarter 0, a quarter 255, the rest in between, in random order with a fixed seed.
std::vector<std::uint32_t> MakeSource(int side, Alpha alpha)
{
    std::mt19937 random(20261222);  // 32-bit results, kept in uint32_t
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
    for (std::uint32_t& pixel : pixels) {
        std::uint32_t a = 255;
        if (alpha == Alpha::Mixed) {
            const auto pick = random() % 4;
            a = pick == 0 ? 0u : pick == 1 ? 255u : static_cast<std::uint32_t>(1 + random() % 254);
        }
        pixel = (static_cast<std::uint32_t>(random()) & 0x00FFFFFFu) | (a << 24);
    }
    return pixels;
}

void Run(benchmark::State& state, Routine routine, Alpha alpha, int side)
{
    const std::vector<std::uint32_t> source = MakeSource(side, alpha);
    std::vector<std::uint32_t> destination(source.size(), 0x00808080u);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.data());
    for (auto _ : state) {
        switch (routine) {
        case Routine::Mmx: BlendPixelsMmx(side, side, side, side, destination.data(), bytes); break;
        case Routine::Scalar: BlendPixelsScalar(side, side, side, destination.data(), bytes); break;
        case Routine::Memcpy: std::memcpy(destination.data(), bytes, source.size() * 4); break;
        }
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns/px"] = benchmark::Counter(static_cast<double>(source.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

// The machines we measure on are shared: the fastest of several repetitions is the figure least
// disturbed by other work, and the ratios are taken between those.
constexpr int kRepetitions = 7;

double Fastest(const std::vector<double>& values)
{
    double fastest = values.empty() ? 0.0 : values.front();
    for (double value : values)
        fastest = value < fastest ? value : fastest;
    return fastest;
}

// Keeps each run's time per pixel so the ratios can be printed after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerPixel;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto counter = run.counters.find("ns/px");
            if (counter != run.counters.end() && run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                nsPerPixel[run.run_name.function_name] = counter->second.value * 1e9;
        }
    }
};

std::string Key(Routine routine, Alpha alpha, int side)
{
    return std::string("blend/") + Name(routine) + "/" + Name(alpha) + "/" + std::to_string(side);
}

}  // namespace

int main(int argc, char** argv)
{
    const int sides[] = {64, 256, 1024, 4096};
    for (Alpha alpha : {Alpha::Mixed, Alpha::Opaque})
        for (int side : sides)
            for (Routine routine : {Routine::Mmx, Routine::Scalar, Routine::Memcpy})
                benchmark::RegisterBenchmark(Key(routine, alpha, side).c_str(), Run, routine, alpha, side)
                    ->Unit(benchmark::kMicrosecond)
                    ->Repetitions(kRepetitions)
                    ->ReportAggregatesOnly(true)
                    ->ComputeStatistics("min", Fastest);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-7s %5s %10s %10s %10s %14s %14s\n", "alpha", "side", "mmx ns/px", "scalar", "memcpy",
                "scalar / mmx", "mmx / memcpy");
    for (Alpha alpha : {Alpha::Mixed, Alpha::Opaque}) {
        for (int side : sides) {
            const auto find = [&](Routine routine) {
                const auto it = reporter.nsPerPixel.find(Key(routine, alpha, side));
                return it == reporter.nsPerPixel.end() ? 0.0 : it->second;
            };
            const double mmx = find(Routine::Mmx), scalar = find(Routine::Scalar), copy = find(Routine::Memcpy);
            if (mmx <= 0.0)
                continue;  // filtered out on the command line
            std::printf("%-7s %5d %10.3f %10.3f %10.3f %13.2fx %13.2fx\n", Name(alpha), side, mmx, scalar, copy,
                        scalar / mmx, copy > 0.0 ? mmx / copy : 0.0);
        }
    }
    return 0;
}
