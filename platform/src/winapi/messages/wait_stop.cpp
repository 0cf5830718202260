#include "winapi/messages/wait_stop.h"

#include <vector>

namespace {

struct Watch {
    bool (*endQueued)(HWND window);
    HWND window;
};

// The running modal loops' watches, outermost first. A loop's watch goes when it ends, and loops
// end innermost first.
std::vector<Watch> g_watches;

}  // namespace

ModalEndWatch::ModalEndWatch(bool (*endQueued)(HWND window), HWND window)
{
    g_watches.push_back(Watch{endQueued, window});
}

ModalEndWatch::~ModalEndWatch()
{
    g_watches.pop_back();
}

bool WaitShouldStop()
{
    if (g_watches.empty() || g_watches.back().endQueued == nullptr)
        return false;
    return g_watches.back().endQueued(g_watches.back().window);
}
