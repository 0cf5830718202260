#pragma once

// What this process has open, from /proc/self/fd.

#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

// What each open descriptor names (the target of its /proc/self/fd link). The listing's own
// descriptor is among them.
std::vector<std::string> OpenFileTargets();
// How many descriptors are open; the listing's own is counted, the same every time.
std::size_t OpenFileCount();
// Whether a descriptor is open on a file of this name (the last part of its path).
bool HasOpenFileNamed(const std::string& fileName);

}  // namespace testing_support
