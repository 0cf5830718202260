// Times the MMX kernel against the plain scalar rule and against memcpy of the same bytes, side by
// side, and prints nanoseconds per pixel and the ratios from this one run.
//
// The machines we measure on are shared and their speed drifts from second to second, so the
// three routines take turns within each iteration on the same data, and each figure is the
// fastest turn that routine had: the ratios compare like with like.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "blend_pixels_mmx.h"
#include "scalar_blend.h"

namespace {

enum class Alpha { Mixed, Opaque };

const char* Name(Alpha alpha)
{
    return alpha == Alpha::Mixed ? "mixed" : "opaque";
}

// Mixed alpha: a quarter 0, a quarter 255, the rest in between, in random order with a fixed seed.
std::vector<std::uint32_t> MakeSource(int side, Alpha alpha, unsigned seed)
{
    std::mt19937 random(20261222 + seed);  // 32-bit results, kept in uint32_t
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

// A branch predictor learns a few thousand alpha values that come round again and again, which no
// real image does: small blocks take turns from enough different sources that the loop sees a
// quarter of a million pixels before the first comes back.
constexpr std::size_t kPixelsBeforeRepeating = 256 * 1024;

struct Fastest {
    double mmx = std::numeric_limits<double>::max();
    double scalar = std::numeric_limits<double>::max();
    double copy = std::numeric_limits<double>::max();
};

std::map<std::string, Fastest> g_results;

std::string Key(Alpha alpha, int side)
{
    return std::string(Name(alpha)) + "/" + std::to_string(side);
}

template <typename Routine>
double NanosecondsPerPixel(Routine routine, std::size_t pixels)
{
    const auto start = std::chrono::steady_clock::now();
    routine();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(pixels);
}

void Run(benchmark::State& state, Alpha alpha, int side)
{
    const std::size_t pixels = static_cast<std::size_t>(side) * side;
    std::vector<std::vector<std::uint32_t>> sources;
    for (std::size_t i = 0; i == 0 || i * pixels < kPixelsBeforeRepeating; ++i)
        sources.push_back(MakeSource(side, alpha, static_cast<unsigned>(i)));
    std::vector<std::uint32_t> destination(pixels, 0x00808080u);
    std::size_t turn = 0;
    Fastest fastest;

    for (auto _ : state) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(sources[turn].data());
        turn = (turn + 1) % sources.size();
        Pixel32* to = destination.data();
        fastest.mmx = std::min(fastest.mmx,
                               NanosecondsPerPixel([&] { BlendPixelsMmx(side, side, side, side, to, bytes); }, pixels));
        benchmark::ClobberMemory();
        fastest.scalar = std::min(fastest.scalar,
                                  NanosecondsPerPixel([&] { BlendPixelsScalar(side, side, side, to, bytes); }, pixels));
        benchmark::ClobberMemory();
        fastest.copy = std::min(fastest.copy, NanosecondsPerPixel([&] { std::memcpy(to, bytes, pixels * 4); }, pixels));
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.counters["mmx ns/px"] = fastest.mmx;
    state.counters["scalar ns/px"] = fastest.scalar;
    state.counters["memcpy ns/px"] = fastest.copy;
    g_results[Key(alpha, side)] = fastest;
}

}  // namespace

int main(int argc, char** argv)
{
    const int sides[] = {64, 256, 1024, 4096};
    for (Alpha alpha : {Alpha::Mixed, Alpha::Opaque})
        for (int side : sides)
            benchmark::RegisterBenchmark(("blend/" + Key(alpha, side)).c_str(), Run, alpha, side)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(side >= 4096 ? 3.0 : 1.0);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-7s %5s %10s %10s %10s %14s %14s\n", "alpha", "side", "mmx ns/px", "scalar", "memcpy",
                "scalar / mmx", "mmx / memcpy");
    for (Alpha alpha : {Alpha::Mixed, Alpha::Opaque}) {
        for (int side : sides) {
            const auto found = g_results.find(Key(alpha, side));
            if (found == g_results.end())
                continue;  // filtered out on the command line
            const Fastest& f = found->second;
            std::printf("%-7s %5d %10.3f %10.3f %10.3f %13.2fx %13.2fx\n", Name(alpha), side, f.mmx, f.scalar, f.copy,
                        f.scalar / f.mmx, f.mmx / f.copy);
        }
    }
    return 0;
}
