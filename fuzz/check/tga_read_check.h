#pragma once

// What reading test.tga must give for a file of given bytes, checked against what the reader gives.
// Shared by the fuzz targets, by the test that replays the inputs kept in fuzz/regressions, and by
// the reader's own tests, whose expectations are these checks. No test framework here: the fuzz
// targets link it too.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "read_tga_image.h"

// The result's name, for failure messages.
std::string TgaReadResultName(TgaReadResult result);

// Offset of the first byte of block[0, size) that is not 0, or size. Compares in chunks, since a
// block may be 256 MiB and a byte loop is slow in an instrumented build.
std::size_t FirstNonZero(const std::uint8_t* block, std::size_t size);

// What is wrong with header as a read of file left it, or an empty string: it must hold the file's
// first 18 bytes, zero where the file is shorter. Every byte that differs is named.
std::string HeaderFailure(const TgaHeader& header, std::span<const std::uint8_t> file);

// What is wrong with a pixel block of size bytes read from file, or an empty string: it must hold
// the file's bytes from offset 18 for as far as the file goes, and zero after that.
std::string PixelBlockFailure(const std::uint8_t* block, std::size_t size, std::span<const std::uint8_t> file);

// width x height x 4 when the bytes start a header of image type 2 (the block the reader would
// allocate), 0 otherwise.
std::uint64_t DeclaredPixelBytes(std::span<const std::uint8_t> file);

// Writes file as test.tga in the current directory, reads it with ReadTgaImage and returns what
// broke, or an empty string when it held: the header is the file's first 18 bytes (zero where the
// file is shorter); a type other than 2 is refused; a block over the reader's limit is too large;
// otherwise the image has the header's size and its block holds the file's bytes after the header,
// and zero past the end of the file.
std::string CheckTgaRead(std::span<const std::uint8_t> file);
