#include "winapi/messages/wait_stop.h"

#include <utility>
#include <vector>

namespace {

// The running modal loops' watches, outermost first. A loop's watch goes when it ends, and loops
// end innermost first.
std::vector<std::function<bool()>> g_watches;

}  // namespace

ModalEndWatch::ModalEndWatch(std::function<bool()> endQueued)
{
    g_watches.push_back(std::move(endQueued));
}

ModalEndWatch::~ModalEndWatch()
{
    g_watches.pop_back();
}

bool WaitShouldStop()
{
    return !g_watches.empty() && g_watches.back() && g_watches.back()();
}
