/*
 * Holds the constant table of blend rows and turns a chosen row into a callable that does one
 * blend of a block. Each row pairs a run-time availability check with either a direct blend
 * function or a binder that prepares library state. A caller asks a row's check first, binds the
 * row to a block, then times the returned callable as often as it likes, so setup stays out of the
 * timing.
 */
#include "blend_kernel_table.h"

#include "blend_pixels_mmx.h"
#include "blend_rule_variants.h"
#include "peer_blends.h"
#include "scalar_blend.h"

namespace {

#if defined(__x86_64__) || defined(__i386__)
const char* NeedsMmx()
{
    return __builtin_cpu_supports("mmx") ? nullptr : "the processor has no MMX";
}

const char* NeedsSse2()
{
    return __builtin_cpu_supports("sse2") ? nullptr : "the processor has no SSE2";
}

const char* NeedsAvx2()
{
    return __builtin_cpu_supports("avx2") ? nullptr : "the processor has no AVX2 (or the system does not enable it)";
}
#else
const char* NotX86()
{
    return "not an x86 processor";
}
// Function pointers under the same names let the table below compile unchanged on other
// processors, where these rows report themselves unavailable.
const auto NeedsMmx = NotX86;
const auto NeedsSse2 = NotX86;
const auto NeedsAvx2 = NotX86;
#endif

const char* NeedsNothing()
{
    return nullptr;
}

// The rule one channel at a time in plain C++, with the kernel's arguments and refusals.
void BlendScalarRule(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth, std::int32_t srcHeight,
                     Pixel32* dst, const std::uint8_t* src)
{
    // The scalar routine called below is given no destination height, so a source that is too tall
    // has to be refused here.
    if (dstWidth < srcWidth || dstHeight < srcHeight || srcWidth < 1 || srcHeight < 1)
        return;
    BlendPixelsScalar(dstWidth, srcWidth, srcHeight, dst, src);
}

constexpr const char* kRule = "r = (s * a + d * (255 - a)) >> 8, alpha 0 leaves d unread and unwritten";

// The kernel first, then the same rule other ways, then the references. Rows that compute the
// rule bit for bit have a blend function; the tests hold each of them to the rule.
const BlendKernel kKernels[] = {
    {"kernel", "MMX", kRule, NeedsMmx, BlendPixelsMmx, nullptr},
    {"MMX literal", "MMX", kRule, NeedsMmx, BlendPixelsMmxLiteral, nullptr},
    {"MMX 2px", "MMX", kRule, NeedsMmx, BlendPixelsMmxTwoPixels, nullptr},
    {"SSE2 4px", "SSE2", kRule, NeedsSse2, BlendPixelsSse2, nullptr},
    {"AVX2 8px", "AVX2", kRule, NeedsAvx2, BlendPixelsAvx2, nullptr},
    {"scalar", "C++", kRule, NeedsNothing, BlendScalarRule, nullptr},
    {"memcpy", "C++", "a copy of the source's bytes: the memory bound", NeedsNothing, nullptr, BindMemcpy},
    {"SDL2", "its own",
     "SDL_BLENDMODE_BLEND: (s * a >> 8) + (d * (255 - a) >> 8), alpha 255 copies s; every pixel written",
     Sdl2Unavailable, nullptr, BindSdl2},
    {"pixman", "its own", "PIXMAN_OP_OVER of a premultiplied source: s + d * (255 - a) / 255", PixmanUnavailable,
     nullptr, BindPixman},
    {"libyuv", "its own", "ARGBBlend of a premultiplied source: s + (d * (256 - a) >> 8)", LibyuvUnavailable, nullptr,
     BindLibyuv},
};

}  // namespace

std::span<const BlendKernel> BlendKernels()
{
    return kKernels;
}

std::function<void()> BindBlend(const BlendKernel& kernel, const BlendBlock& block)
{
    if (kernel.blend == nullptr)
        return kernel.bind(block);
    // The block is captured by value, but that copies only its pointers: the pixels must outlive
    // the callable. Passing the block's size as both destination and source size means the fit
    // test cannot refuse it.
    return [blend = kernel.blend, block] {
        blend(block.width, block.height, block.width, block.height, block.destination,
              reinterpret_cast<const std::uint8_t*>(block.source));
    };
}
