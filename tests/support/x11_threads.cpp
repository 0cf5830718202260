// A test's driver thread talks to the X server on its own connection while the main thread runs a
// modal loop on the platform's. Xlib must be told before its first call in the process.

#include <X11/Xlib.h>

namespace {
const bool g_threadsReady = XInitThreads() != 0;
}  // namespace
