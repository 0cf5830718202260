// Times the MMX kernel against the plain scalar rule, memcpy of the same bytes, and the alpha
// blends of other libraries where they are installed, side by side, and prints nanoseconds per
// pixel and the ratios from this one run. The peers are speed references only; each computes a
// rule of its own:
//
//   MMX, scalar  r = (s * a + d * (255 - a)) >> 8, alpha 0 leaves d as it is
//   SDL2         SDL_BlitSurface with SDL_BLENDMODE_BLEND: (s * a >> 8) + (d * (255 - a) >> 8),
//                alpha 255 copies s
//   pixman       PIXMAN_OP_OVER of a premultiplied a8r8g8b8 source: s + d * (255 - a) / 255
//   libyuv       ARGBBlend of a premultiplied source: s + (d * (256 - a) >> 8)
//
// The machines we measure on are shared and their speed drifts from second to second, so the
// routines take turns within each iteration on the same data, and each figure is the fastest turn
// that routine had: the ratios compare like with like.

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

#if defined(QUARRIN_BENCH_SDL2)
#include <SDL.h>
#endif
#if defined(QUARRIN_BENCH_PIXMAN)
#include <pixman.h>
#endif
#if defined(QUARRIN_BENCH_LIBYUV)
#include <libyuv/planar_functions.h>
#endif

namespace {

enum class Alpha { Opaque, Mixed, Half, Transparent, Runs };
constexpr Alpha kAlphas[] = {Alpha::Opaque, Alpha::Mixed, Alpha::Half, Alpha::Transparent, Alpha::Runs};

const char* Name(Alpha alpha)
{
    switch (alpha) {
    case Alpha::Opaque: return "opaque";
    case Alpha::Mixed: return "mixed";
    case Alpha::Half: return "half";
    case Alpha::Transparent: return "clear";
    case Alpha::Runs: return "runs";
    }
    return "?";
}

// opaque: all 255. mixed: a quarter 0, a quarter 255, the rest between, in random order. half:
// half 0, half between 1 and 255. clear: all 0. runs: runs of 64 pixels, a quarter of them 0, the
// others mixed. Random with a fixed seed per source.
std::vector<std::uint32_t> MakeSource(int side, Alpha alpha, unsigned seed)
{
    std::mt19937 random(20261222 + seed);  // 32-bit results, kept in uint32_t
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
    const auto between = [&] { return static_cast<std::uint32_t>(1 + random() % 255); };
    const auto mixed = [&] {
        const auto pick = random() % 4;
        return pick == 0 ? 0u : pick == 1 ? 255u : between();
    };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::uint32_t a = 255;
        switch (alpha) {
        case Alpha::Opaque: a = 255; break;
        case Alpha::Mixed: a = mixed(); break;
        case Alpha::Half: a = random() % 2 == 0 ? 0u : between(); break;
        case Alpha::Transparent: a = 0; break;
        case Alpha::Runs: a = (i / 64) % 4 == 0 ? 0u : mixed(); break;
        }
        pixels[i] = (static_cast<std::uint32_t>(random()) & 0x00FFFFFFu) | (a << 24);
    }
    return pixels;
}

// The same source with its colour multiplied by its alpha, as pixman and libyuv take it.
std::vector<std::uint32_t> Premultiplied(const std::vector<std::uint32_t>& pixels)
{
    std::vector<std::uint32_t> result(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t p = pixels[i], a = p >> 24;
        std::uint32_t q = p & 0xFF000000u;
        for (unsigned shift = 0; shift < 24; shift += 8)
            q |= ((((p >> shift) & 0xFF) * a + 127) / 255) << shift;
        result[i] = q;
    }
    return result;
}

// A branch predictor learns a few thousand alpha values that come round again and again, which no
// real image does: small blocks take turns from enough different sources that the loop sees a
// quarter of a million pixels before the first comes back.
constexpr std::size_t kPixelsBeforeRepeating = 256 * 1024;

enum Routine { kMmx, kScalar, kMemcpy, kSdl2, kPixman, kLibyuv, kRoutineCount };
const char* const kRoutineNames[kRoutineCount] = {"MMX", "scalar", "memcpy", "SDL2", "pixman", "libyuv"};

constexpr bool kPresent[kRoutineCount] = {
    true, true, true,
#if defined(QUARRIN_BENCH_SDL2)
    true,
#else
    false,
#endif
#if defined(QUARRIN_BENCH_PIXMAN)
    true,
#else
    false,
#endif
#if defined(QUARRIN_BENCH_LIBYUV)
    true,
#else
    false,
#endif
};

struct Fastest {
    double ns[kRoutineCount];
    Fastest()
    {
        for (double& n : ns)
            n = std::numeric_limits<double>::max();
    }
};

std::map<std::string, Fastest> g_results;

std::string Key(Alpha alpha, int side)
{
    return std::string(Name(alpha)) + "/" + std::to_string(side);
}

template <typename Work>
void Time(double& fastest, std::size_t pixels, Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    fastest =
        std::min(fastest, std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(pixels));
    benchmark::ClobberMemory();
}

struct Source {
    std::vector<std::uint32_t> straight, premultiplied;
#if defined(QUARRIN_BENCH_SDL2)
    SDL_Surface* surface = nullptr;
#endif
#if defined(QUARRIN_BENCH_PIXMAN)
    pixman_image_t* image = nullptr;
#endif
};

void Run(benchmark::State& state, Alpha alpha, int side)
{
    const std::size_t pixels = static_cast<std::size_t>(side) * side;
    const int pitch = side * 4;
    std::vector<Source> sources;
    for (std::size_t i = 0; i == 0 || i * pixels < kPixelsBeforeRepeating; ++i) {
        Source source;
        source.straight = MakeSource(side, alpha, static_cast<unsigned>(i));
        source.premultiplied = Premultiplied(source.straight);
        sources.push_back(std::move(source));
    }
    std::vector<std::uint32_t> destination(pixels, 0x00808080u);
#if defined(QUARRIN_BENCH_SDL2)
    for (Source& s : sources) {
        s.surface =
            SDL_CreateRGBSurfaceWithFormatFrom(s.straight.data(), side, side, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
        SDL_SetSurfaceBlendMode(s.surface, SDL_BLENDMODE_BLEND);
    }
    SDL_Surface* sdlDestination =
        SDL_CreateRGBSurfaceWithFormatFrom(destination.data(), side, side, 32, pitch, SDL_PIXELFORMAT_RGB888);
#endif
#if defined(QUARRIN_BENCH_PIXMAN)
    for (Source& s : sources)
        s.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, s.premultiplied.data(), pitch);
    pixman_image_t* pixmanDestination =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, side, side, destination.data(), pitch);
#endif
    std::size_t turn = 0;
    Fastest f;

    for (auto _ : state) {
        Source& source = sources[turn];
        turn = (turn + 1) % sources.size();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.straight.data());
        Pixel32* to = destination.data();
        Time(f.ns[kMmx], pixels, [&] { BlendPixelsMmx(side, side, side, side, to, bytes); });
        Time(f.ns[kScalar], pixels, [&] { BlendPixelsScalar(side, side, side, to, bytes); });
        Time(f.ns[kMemcpy], pixels, [&] { std::memcpy(to, bytes, pixels * 4); });
#if defined(QUARRIN_BENCH_SDL2)
        Time(f.ns[kSdl2], pixels, [&] { SDL_BlitSurface(source.surface, nullptr, sdlDestination, nullptr); });
#endif
#if defined(QUARRIN_BENCH_PIXMAN)
        Time(f.ns[kPixman], pixels, [&] {
            pixman_image_composite32(PIXMAN_OP_OVER, source.image, nullptr, pixmanDestination, 0, 0, 0, 0, 0, 0, side,
                                     side);
        });
#endif
#if defined(QUARRIN_BENCH_LIBYUV)
        Time(f.ns[kLibyuv], pixels, [&] {
            libyuv::ARGBBlend(reinterpret_cast<const std::uint8_t*>(source.premultiplied.data()), pitch,
                              reinterpret_cast<const std::uint8_t*>(to), pitch, reinterpret_cast<std::uint8_t*>(to),
                              pitch, side, side);
        });
#endif
        benchmark::DoNotOptimize(destination.data());
    }
#if defined(QUARRIN_BENCH_SDL2)
    for (Source& s : sources)
        SDL_FreeSurface(s.surface);
    SDL_FreeSurface(sdlDestination);
#endif
#if defined(QUARRIN_BENCH_PIXMAN)
    for (Source& s : sources)
        pixman_image_unref(s.image);
    pixman_image_unref(pixmanDestination);
#endif
    for (int r = 0; r < kRoutineCount; ++r)
        if (kPresent[r])
            state.counters[std::string(kRoutineNames[r]) + " ns/px"] = f.ns[r];
    g_results[Key(alpha, side)] = f;
}

}  // namespace

int main(int argc, char** argv)
{
    const int sides[] = {64, 256, 1024, 4096};
    for (Alpha alpha : kAlphas)
        for (int side : sides)
            benchmark::RegisterBenchmark(("blend/" + Key(alpha, side)).c_str(), Run, alpha, side)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(side >= 4096 ? 1.0 : 0.5);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (int r = 0; r < kRoutineCount; ++r)
        if (!kPresent[r])
            std::printf("note: %s was not found when this was built; its column is left out\n", kRoutineNames[r]);
    const char* const rules[kRoutineCount] = {
        "r = (s * a + d * (255 - a)) >> 8, alpha 0 leaves d",
        "the same rule, one channel at a time in C++, branching on alpha 0",
        "a copy of the source's bytes",
        "SDL_BLENDMODE_BLEND: (s * a >> 8) + (d * (255 - a) >> 8), alpha 255 copies s",
        "PIXMAN_OP_OVER, premultiplied source: s + d * (255 - a) / 255",
        "ARGBBlend, premultiplied source: s + (d * (256 - a) >> 8)",
    };
    std::printf("\nWhat each column computes:\n");
    for (int r = 0; r < kRoutineCount; ++r)
        if (kPresent[r])
            std::printf("  %-7s %s\n", kRoutineNames[r], rules[r]);
    std::printf("\nns per pixel, fastest turn; MMX/opaque is the kernel's cost over its own cost on opaque pixels\n");
    std::printf("%-7s %5s", "alpha", "side");
    for (int r = 0; r < kRoutineCount; ++r)
        if (kPresent[r])
            std::printf(" %8s", kRoutineNames[r]);
    std::printf(" %11s %12s\n", "MMX/opaque", "scalar/MMX");
    for (Alpha alpha : kAlphas) {
        for (int side : sides) {
            const auto found = g_results.find(Key(alpha, side));
            if (found == g_results.end())
                continue;  // filtered out on the command line
            const Fastest& f = found->second;
            std::printf("%-7s %5d", Name(alpha), side);
            for (int r = 0; r < kRoutineCount; ++r)
                if (kPresent[r])
                    std::printf(" %8.3f", f.ns[r]);
            const auto opaque = g_results.find(Key(Alpha::Opaque, side));
            if (opaque != g_results.end())
                std::printf(" %10.3fx", f.ns[kMmx] / opaque->second.ns[kMmx]);
            else
                std::printf(" %11s", "-");
            std::printf(" %11.2fx\n", f.ns[kScalar] / f.ns[kMmx]);
        }
    }
    return 0;
}
