/*
 * Picks the image closest in width to a wanted size, and resamples an image to a square by mapping
 * rows and columns through one index formula.
 */
#include "winapi/icons/icon_scaling.h"

#include <cstdlib>

const IconImage* NearestSizedImage(const std::vector<IconImage>& images, int size)
{
    const IconImage* best = nullptr;
    for (const IconImage& image : images) {
        if (best == nullptr)
            best = &image;
        const int distance = std::abs(image.width - size), bestDistance = std::abs(best->width - size);
        // For size 24, widths 16 and 32 are both 8 away and 32 wins.
        if (distance < bestDistance || (distance == bestDistance && image.width > best->width))
            best = &image;
    }
    return best;
}

namespace {

// The source index under the centre of destination pixel at: floor((at + 1/2) * from / to).
int SourceIndex(int at, int from, int to)
{
    // From 32 to 48, pixels 0 to 3 take sources 0, 1, 1, 2. The result stays below from, and the
    // product is 64-bit so it cannot overflow.
    return static_cast<int>((2LL * at + 1) * from / (2LL * to));
}

}  // namespace

IconImage ScaleIconImage(const IconImage& source, int size)
{
    IconImage scaled;
    // The pixel count check keeps the indexing below inside argb; a refusal returns an image with
    // no pixels.
    if (size <= 0 || source.width <= 0 || source.height <= 0 ||
        source.argb.size() != static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height))
        return scaled;
    scaled.width = size;
    scaled.height = size;
    scaled.argb.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        const int from = SourceIndex(y, source.height, size);
        for (int x = 0; x < size; ++x)
            scaled.argb.push_back(source.argb[static_cast<std::size_t>(from) * static_cast<std::size_t>(source.width) +
                                              static_cast<std::size_t>(SourceIndex(x, source.width, size))]);
    }
    return scaled;
}
