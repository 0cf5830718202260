/*
 * Records which windows are live and answers how they relate to one another. AddToWindowTable and
 * RemoveFromWindowTable change the containers together, so a window is live, found by its X window
 * and listed among its siblings or the top-level windows for the same span. The handle lookups go
 * through LiveWindow first, so a stale handle yields null, FALSE or 0.
 */
#include "winapi/window_table.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "win/window.h"
#include "winapi/window_record.h"

namespace {

std::unordered_set<WindowRecord*> g_live;
std::unordered_map<Window, WindowRecord*> g_byXWindow;
std::vector<WindowRecord*> g_topLevels;

}  // namespace

void AddToWindowTable(WindowRecord* window)
{
    g_live.insert(window);
    g_byXWindow[window->xwindow] = window;
    if (window->IsChild())
        window->parent->children.push_back(window);
    else
        g_topLevels.push_back(window);
}

void RemoveFromWindowTable(WindowRecord* window)
{
    // Order among the remaining siblings is kept, which GetDlgItem relies on when ids repeat.
    if (window->parent != nullptr) {
        auto& siblings = window->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    } else {
        g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), window), g_topLevels.end());
    }
    g_byXWindow.erase(window->xwindow);
    g_live.erase(window);
}

// Compares the pointer value with the set and does not dereference it, so a handle whose record is
// already freed can be asked about.
WindowRecord* LiveWindow(HWND handle)
{
    return handle != nullptr && g_live.count(handle) != 0 ? handle : nullptr;
}

WindowRecord* WindowFromX(Window xwindow)
{
    const auto found = g_byXWindow.find(xwindow);
    return found == g_byXWindow.end() ? nullptr : found->second;
}

const std::vector<WindowRecord*>& TopLevelWindows()
{
    return g_topLevels;
}

WindowRecord* TopLevelOf(WindowRecord* window)
{
    while (window != nullptr && window->IsChild())
        window = window->parent;
    return window;
}

BOOL IsWindow(HWND window)
{
    return LiveWindow(window) != nullptr ? TRUE : FALSE;
}

HWND GetParent(HWND handle)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr)
        return nullptr;
    // A top-level window reports its owner here, which may be null.
    return window->IsChild() ? window->parent : window->owner;
}

HWND GetDlgItem(HWND dialog, int id)
{
    WindowRecord* window = LiveWindow(dialog);
    if (window == nullptr)
        return nullptr;
    // Searches direct children only; with duplicate ids the one created first wins.
    for (WindowRecord* child : window->children)
        if (child->id == static_cast<UINT_PTR>(static_cast<UINT>(id)))
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND handle)
{
    WindowRecord* window = LiveWindow(handle);
    return window != nullptr && window->IsChild() ? static_cast<int>(window->id) : 0;
}
