#pragma once

// What reading test.tga must give for a file of given bytes, checked against what the reader gives.
// Shared by the fuzz targets and by the test that replays the inputs kept in fuzz/regressions.

#include <cstdint>
#include <span>
#include <string>

// width x height x 4 when the bytes start a header of image type 2 (the block the reader would
// allocate), 0 otherwise.
std::uint64_t DeclaredPixelBytes(std::span<const std::uint8_t> file);

// Writes file as test.tga in the current directory, reads it with ReadTgaImage and returns what
// broke, or an empty string when it held: the header is the file's first 18 bytes (zero where the
// file is shorter); a type other than 2 is refused; a block over the reader's limit is too large;
// otherwise the image has the header's size and its block holds the file's bytes after the header,
// and zero past the end of the file.
std::string CheckTgaRead(std::span<const std::uint8_t> file);
