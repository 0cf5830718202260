#pragma once

// Running out of memory for a bitmap's pixels, on demand. The test binary is linked with --wrap
// for calloc, shmget and the platform's memory::TakeBlock, so those calls from the code linked
// into it (the platform's DIB sections among them: small ones are calloc'd, large ones are shared
// segments or reused blocks) come here first; shared libraries (Xlib, the C library) keep the real
// ones.
//
// A request is recognised by its exact size: the bitmap's bits are width x height x 4 bytes, and
// the program's other blocks of that size have a header that makes them larger.

#include <cstddef>

namespace command_test {

// Every calloc, shmget or memory::TakeBlock of exactly this many bytes fails, until the next call below.
void FailBlocksOfExactly(std::size_t bytes);
// Whether such a failure has happened; stops failing them.
bool BlockFailureHappened();

}  // namespace command_test
