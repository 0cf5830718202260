/*
 * Holds the registered window classes and finds them by name. FindWindowClass and RegisterClassA
 * share one list, which Classes fills with the two built-in classes on first use.
 */
#include "winapi/windows/window_class.h"

#include <strings.h>

#include <deque>

#include "win/dialogs.h"
#include "win/gdi.h"
#include "winapi/dialogs/push_button.h"

namespace {

// A deque keeps every class where it was registered: windows hold pointers to them.
std::deque<WindowClass>& Classes()
{
    // Built inside the function, so the system brushes are requested at the first lookup and not
    // during static initialisation.
    static std::deque<WindowClass> classes = [] {
        std::deque<WindowClass> builtIn;
        builtIn.push_back({WC_BUTTONA, PushButtonProc, GetSysColorBrush(COLOR_BTNFACE), nullptr});
        builtIn.push_back({kDialogClassName, DefDlgProcA, GetSysColorBrush(COLOR_BTNFACE), nullptr});
        return builtIn;
    }();
    return classes;
}

}  // namespace

const WindowClass* FindWindowClass(LPCSTR name)
{
    if (name == nullptr)
        return nullptr;
    for (const WindowClass& windowClass : Classes())
        if (strcasecmp(windowClass.name.c_str(), name) == 0)
            return &windowClass;
    return nullptr;
}

BOOL RegisterClassA(const WNDCLASSA* windowClass)
{
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr)
        return FALSE;
    // The lookup ignores case, so with "Main" registered "MAIN" is refused, and so are the
    // built-in names.
    if (FindWindowClass(windowClass->lpszClassName) != nullptr)
        return FALSE;
    // The name is copied into the record's string, so the caller's buffer need not outlive the
    // call.
    Classes().push_back(
        {windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->hbrBackground, windowClass->hInstance});
    return TRUE;
}
