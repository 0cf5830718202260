#pragma once

#include <cstddef>

// How many file descriptors this process has open, counted from /proc/self/fd. The count includes
// the one used to list the folder, which is the same every time.
std::size_t OpenDescriptorCount();
