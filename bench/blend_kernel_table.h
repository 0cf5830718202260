#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "pixel32.h"

// The kernel table: every way the benchmark lays a source block over a destination, one row
// each. A row names what it needs of the processor (asked at run time) and the rule it computes.
// The rows that compute the program's rule bit for bit take the kernel's own arguments and keep
// its contract: a source pixel of alpha 0 leaves its destination pixel unread and unwritten,
// byte 3 of the destination is kept, a source that does not fit or is empty blends nothing. The
// others are other libraries' blends and memcpy, timed beside them as speed references.

// The kernel's arguments: the destination's size, the source's size, then the two blocks.
using BlendRuleFunction = void (*)(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth,
                                   std::int32_t srcHeight, Pixel32* dst, const std::uint8_t* src);

// One block to blend, in the forms the rows take it: the source with straight alpha (B, G, R, A)
// and the same source premultiplied (each colour times alpha / 255, rounded), as pixman and
// libyuv want it. Destination and sources are width x height pixels with no gap between rows.
struct BlendBlock {
    std::int32_t width, height;
    const std::uint32_t* source;
    const std::uint32_t* premultiplied;
    std::uint32_t* destination;
};

struct BlendKernel {
    const char* name;            // a short name for the bench's columns and the tests' names
    const char* instructionSet;  // "MMX", "SSE2", "AVX2", "C++" for none, "its own" for a library
    const char* rule;            // what it computes, in one line
    // Why this row cannot run here (the processor lacks its instructions, the library was not
    // found when this was built), or nullptr when it can.
    const char* (*unavailable)();
    BlendRuleFunction blend;  // set for the rows of the program's rule, nullptr for the others
    // For the other rows: one blend of the block, with what it needs set up once beforehand.
    std::function<void()> (*bind)(const BlendBlock& block);
};

std::span<const BlendKernel> BlendKernels();

// The row's work on the block, whichever kind the row is.
std::function<void()> BindBlend(const BlendKernel& kernel, const BlendBlock& block);
