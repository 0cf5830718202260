#pragma once

// Icons at sizes their resources do not hold, for a desktop whose text scale makes the system's
// icon size 64 or 48 pixels while the program's icon has 32 and 16.

#include <vector>

#include "resources/icon_resource.h"

// Of the images, the one whose width is nearest to size, the larger on a tie (a detail lost
// shrinking is worse than one repeated growing). Null when there are none.
const IconImage* NearestSizedImage(const std::vector<IconImage>& images, int size);

// The image at size x size pixels by nearest neighbour: each pixel takes the source pixel under its
// centre. At a whole factor every pixel becomes a square of that many; at any other factor some
// rows and columns come out one pixel wider than the rest. Either way no colour or alpha that the
// source does not have is made: a 16-colour icon stays 16 colours, and its 1-bit mask stays sharp.
IconImage ScaleIconImage(const IconImage& source, int size);
