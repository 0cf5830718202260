/*
 * Answers which windows belong to a dialog and where Tab goes next among its children. The tab
 * stops are gathered anew on each call, so a control that is hidden or disabled meanwhile drops
 * out of the order.
 */
#include "winapi/dialogs/dialog_controls.h"

#include <vector>

#include "win/dialogs.h"
#include "win/window.h"

namespace {

bool IsTabStop(const WindowRecord* control)
{
    return (control->style & WS_TABSTOP) != 0 && (control->style & WS_VISIBLE) != 0 && control->enabled;
}

}  // namespace

bool IsInsideDialog(const WindowRecord* window, const WindowRecord* dialog)
{
    // Follows parents only while the window is a child, so an owned top-level window is not
    // inside.
    for (const WindowRecord* w = window; w != nullptr; w = w->IsChild() ? w->parent : nullptr)
        if (w == dialog)
            return true;
    return false;
}

HWND GetNextDlgTabItem(HWND dialogHandle, HWND controlHandle, BOOL previous)
{
    WindowRecord* dialog = LiveWindow(dialogHandle);
    if (dialog == nullptr)
        return nullptr;
    std::vector<WindowRecord*> stops;
    for (WindowRecord* child : dialog->children)
        if (IsTabStop(child))
            stops.push_back(child);
    if (stops.empty())
        return nullptr;
    WindowRecord* control = LiveWindow(controlHandle);
    std::size_t at = stops.size();
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == control)
            at = i;
    // A control that is not a stop enters the order at one end.
    if (at == stops.size())
        return previous ? stops.back()->handle : stops.front()->handle;
    // Adding the size first keeps the unsigned index from wrapping below zero when going back from
    // stop 0.
    return (previous ? stops[(at + stops.size() - 1) % stops.size()] : stops[(at + 1) % stops.size()])->handle;
}

void FocusFirstTabStop(WindowRecord* dialog)
{
    if (HWND first = GetNextDlgTabItem(dialog->handle, nullptr, FALSE))
        SetFocus(first);
    else
        SetFocus(dialog->handle);
}
