#pragma once

// Running out of memory for a bitmap's pixels, on demand. The test binary is linked with
// --wrap=calloc, so calls to calloc from the code linked into it (the platform's DIB sections
// among them) come here first; shared libraries (Xlib, the C library) keep the real one.

#include <cstddef>

namespace command_test {

// The next calloc of at least this many bytes in all fails, once.
void FailNextCallocOfAtLeast(std::size_t bytes);
// Whether that failure has happened; disarms it if not.
bool CallocFailureHappened();

}  // namespace command_test
