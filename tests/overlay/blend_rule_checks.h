#pragma once

// What every blend of the program's rule must do, as checks any of them can be held to: the
// kernel itself, and the bench's rows that claim its rule. Each reports through GoogleTest; the
// expected pixels come from the rule stated plainly (blend_rule.h), never from the code checked.

#include <cstdint>

#include "pixel32.h"

using BlendFunction = void (*)(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth,
                               std::int32_t srcHeight, Pixel32* dst, const std::uint8_t* src);

// Every (s, d, a) triple in every channel, with alpha changing from pixel to pixel on some rows and
// in runs on others, so that a row that works on groups of pixels meets every mix of them.
void ExpectEveryTripleInEveryChannel(BlendFunction blend);

// Blocks of many sizes (every width from 1 to 33, widths round 64 and 128, tall and thin ones)
// inside wider destinations between guard pixels: only the source's part changes, each source row
// follows on from the one before, and nothing outside the destination is touched.
void ExpectOnlyTheSourcesPartOfAWiderDestinationChanges(BlendFunction blend);

// A source that does not fit, or has no pixels, leaves both blocks alone; the empty ones are
// passed no blocks at all.
void ExpectRefusesASourceThatDoesNotFitOrIsEmpty(BlendFunction blend);

// After a blend that used the MMX registers, which are the x87 stack, x87 arithmetic still works.
void ExpectX87ArithmeticWorksAfter(BlendFunction blend);
