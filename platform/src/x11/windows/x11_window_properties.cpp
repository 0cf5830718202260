#include "x11/windows/x11_window_properties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"

namespace x11 {

void SetWindowTitle(Window window, const std::string& title)
{
    Connection& c = Open();
    XTextProperty text{};
    char* list[] = {const_cast<char*>(title.c_str())};
    if (Xutf8TextListToTextProperty(c.display, list, 1, XStdICCTextStyle, &text) >= 0) {
        XSetWMName(c.display, window, &text);
        XSetWMIconName(c.display, window, &text);
        XFree(text.value);
    }
    XChangeProperty(c.display, window, c.atoms.netWmName, c.atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
}

namespace {

// The process id means something only on its machine: the two go together, or neither is set.
void SetOwningProcess(Window window)
{
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return;
    Connection& c = Open();
    XTextProperty machine{};
    char* list[] = {host};
    if (XStringListToTextProperty(list, 1, &machine) == 0)
        return;
    XSetWMClientMachine(c.display, window, &machine);
    XFree(machine.value);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(c.display, window, c.atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
}

}  // namespace

void SetBasicProperties(Window window, Window transientFor)
{
    Connection& c = Open();
    XClassHint classHint{const_cast<char*>(kProgramName), const_cast<char*>("Quarrin")};
    XSetClassHint(c.display, window, &classHint);
    Atom protocols[] = {c.atoms.wmDeleteWindow, c.atoms.netWmPing};
    XSetWMProtocols(c.display, window, protocols, 2);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(c.display, window, &hints);
    if (transientFor != 0)
        XSetTransientForHint(c.display, window, transientFor);
    SetOwningProcess(window);
}

void SetRequestedPosition(Window window, int x, int y)
{
    Connection& c = Open();
    XSizeHints hints{};
    hints.flags = PPosition | USPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(c.display, window, &hints);
}

void SetFixedSize(Window window, int x, int y, int width, int height)
{
    Connection& c = Open();
    XSizeHints hints{};
    hints.flags = PPosition | USPosition | PMinSize | PMaxSize | PSize;
    hints.x = x;
    hints.y = y;
    hints.width = hints.min_width = hints.max_width = width;
    hints.height = hints.min_height = hints.max_height = height;
    XSetWMNormalHints(c.display, window, &hints);
}

void SetWindowType(Window window, Atom type)
{
    Connection& c = Open();
    XChangeProperty(c.display, window, c.atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
}

void SetInitialStates(Window window, const std::vector<Atom>& states)
{
    Connection& c = Open();
    XChangeProperty(c.display, window, c.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

void SetDecorations(Window window, bool minimizeBox)
{
    // The Motif hints record: flags, functions, decorations, input mode, status.
    constexpr unsigned long kFunctions = 1ul << 0, kDecorations = 1ul << 1;
    constexpr unsigned long kFunctionMove = 1ul << 2, kFunctionMinimize = 1ul << 3, kFunctionClose = 1ul << 5;
    constexpr unsigned long kDecorBorder = 1ul << 1, kDecorTitle = 1ul << 3, kDecorMenu = 1ul << 4,
                            kDecorMinimize = 1ul << 5;
    unsigned long hints[5] = {kFunctions | kDecorations,
                              kFunctionMove | kFunctionClose | (minimizeBox ? kFunctionMinimize : 0),
                              kDecorBorder | kDecorTitle | kDecorMenu | (minimizeBox ? kDecorMinimize : 0), 0, 0};
    Connection& c = Open();
    XChangeProperty(c.display, window, c.atoms.motifWmHints, c.atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

void SetIcons(Window window, const std::vector<unsigned long>& data)
{
    Connection& c = Open();
    // Format-32 property data is an array of C long, whatever long's size.
    XChangeProperty(c.display, window, c.atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void SetOwnBorder(Window window, unsigned width, unsigned long pixel)
{
    Connection& c = Open();
    XSetWindowBorder(c.display, window, pixel);
    XSetWindowBorderWidth(c.display, window, width);
}

long ReadWmState(Window window)
{
    Connection& c = Open();
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    long state = -1;
    ErrorTrap trap(c.display);
    if (XGetWindowProperty(c.display, window, c.atoms.wmState, 0, 2, False, c.atoms.wmState, &type, &format, &items,
                           &remaining, &data) == Success &&
        data != nullptr) {
        if (format == 32 && items >= 1)
            state = static_cast<long>(reinterpret_cast<unsigned long*>(data)[0]);
    }
    if (data != nullptr)
        XFree(data);
    return trap.Failed() ? -1 : state;
}

bool WindowManagerRunning()
{
    Connection& c = Open();
    return XGetSelectionOwner(c.display, c.atoms.windowManagerSelection) != 0;
}

}  // namespace x11
