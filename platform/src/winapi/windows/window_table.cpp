/*
 * Keeps the live windows findable by handle, by X window and, for top-level ones, in creation
 * order, and decides when a record's memory goes. Leaving the table and being freed are separate
 * steps: removal kills the handle at once, while the holds counted in the record keep it in
 * memory. Lookups return bare pointers, so code that sends a message and then uses the record
 * needs a WindowHold.
 */
#include "winapi/windows/window_table.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <unordered_map>

#include "win/window.h"
#include "winapi/handle_table.h"
#include "winapi/windows/window_record.h"

namespace {

HandleTable<WindowRecord, HWND, HandleKind::Windows> g_windows;
std::unordered_map<Window, WindowRecord*> g_byXWindow;
std::vector<WindowRecord*> g_topLevels;

// Drops one hold and frees the record if it was the last and the window is out of the table. If a
// destroyed parent was held only by this child, its count goes from 1 to 0 on the next turn and it
// is freed too.
void Release(WindowRecord* window)
{
    while (window != nullptr && --window->holds == 0 && window->destroyed) {
        WindowRecord* parent = window->parent;
        delete window;
        window = parent;  // the child's hold on its parent goes with it
    }
}

}  // namespace

WindowHold::WindowHold(WindowRecord* window) : window_(window)
{
    if (window_ != nullptr)
        ++window_->holds;
}

WindowHold::~WindowHold()
{
    Release(window_);
}

HWND AddToWindowTable(WindowRecord* window)
{
    window->handle = g_windows.Add(window);
    // Nothing has been linked or held yet, so the caller may simply delete the record.
    if (window->handle == nullptr)
        return nullptr;
    g_byXWindow[window->xwindow] = window;
    if (window->parent != nullptr) {
        ++window->parent->holds;
        window->parent->children.push_back(window);
    } else {
        g_topLevels.push_back(window);
    }
    return window->handle;
}

void RemoveFromWindowTable(WindowRecord* window)
{
    // Goes by the parent pointer, as AddToWindowTable does, because IsChild() also depends on a
    // style that SetWindowLongPtrA can change.
    if (window->parent != nullptr) {
        auto& siblings = window->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    } else {
        g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), window), g_topLevels.end());
    }
    g_byXWindow.erase(window->xwindow);
    g_windows.Remove(window->handle);
    window->destroyed = true;
    // The record goes now unless something still holds it; then the last hold frees it.
    ++window->holds;
    Release(window);
}

WindowRecord* LiveWindow(HWND handle)
{
    return g_windows.Find(handle);
}

WindowRecord* WindowFromX(Window xwindow)
{
    const auto found = g_byXWindow.find(xwindow);
    return found == g_byXWindow.end() ? nullptr : found->second;
}

// This is the table's own list, which creating or destroying a window changes: copy the handles
// before sending messages in a loop.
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
    // The owner is kept as a handle and not held, so it may have died; then the answer is null.
    return window->IsChild() ? window->parent->handle : LiveWindow(window->owner) != nullptr ? window->owner : nullptr;
}

// Looks at direct children only, and the oldest wins when ids repeat. The id is widened without
// its sign, so -1 is compared as 4294967295.
HWND GetDlgItem(HWND dialog, int id)
{
    WindowRecord* window = LiveWindow(dialog);
    if (window == nullptr)
        return nullptr;
    for (WindowRecord* child : window->children)
        if (child->id == static_cast<UINT_PTR>(static_cast<UINT>(id)))
            return child->handle;
    return nullptr;
}

int GetDlgCtrlID(HWND handle)
{
    WindowRecord* window = LiveWindow(handle);
    return window != nullptr && window->IsChild() ? static_cast<int>(window->id) : 0;
}
