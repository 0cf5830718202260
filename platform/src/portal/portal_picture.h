#pragma once

// The picture the desktop portal answers with: a file another program wrote, read once, at once,
// and trusted no further than a decoder that refuses what it cannot read.

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace portal {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // B, G, R, 0; rows top-down
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads the PNG file at path: a regular file of a bounded size whose picture has a bounded number
// of pixels. False when it is anything else or does not decode. Then removes it when it is plainly
// a file made for this request (see ShouldRemove), whether it could be read or not.
bool ReadPortalPicture(const std::string& path, std::time_t requested, Picture& picture);

// A file is removed only where the portal's back end plainly made a temporary file for this
// request: directly in the system's temporary folder, ours, and no older than the request. A
// picture in the user's pictures folder, or anywhere else, is the user's and stays.
// Times in seconds; a second of slack allows for the file system's coarser clock.
bool ShouldRemove(const std::string& path, const std::string& temporaryFolder, uid_t owner, std::time_t modified,
                  uid_t us, std::time_t requested);

}  // namespace portal
