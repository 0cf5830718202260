#include "x11/windows/x11_window_properties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <climits>
#include <optional>
#include <string>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"
#include "x11/display/x11_selection_owners.h"

namespace x11 {

namespace {

// The title as ISO 8859-1, the text of type STRING, when every character of the UTF-8 has a byte
// there; nothing otherwise (and for bytes that are not UTF-8).
std::optional<std::string> Latin1Of(const std::string& utf8)
{
    std::string latin1;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            latin1 += static_cast<char>(byte);
            continue;
        }
        // U+0080 to U+00FF are the two-byte sequences that start C2 or C3.
        if ((byte != 0xC2 && byte != 0xC3) || i + 1 >= utf8.size())
            return std::nullopt;
        const auto next = static_cast<unsigned char>(utf8[++i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        latin1 += static_cast<char>(((byte & 0x03) << 6) | (next & 0x3F));
    }
    return latin1;
}

}  // namespace

void SetWindowTitle(Window window, const std::string& title)
{
    Connection& c = Open();
    // Xlib's own conversions go by the C library's locale, which the program never sets: in "C"
    // they drop every character beyond ASCII and Latin-1. The two types a manager reads without
    // one are written here instead: STRING where Latin-1 holds the title, UTF8_STRING otherwise.
    const std::optional<std::string> latin1 = Latin1Of(title);
    const std::string& bytes = latin1 ? *latin1 : title;
    XTextProperty text{};
    text.value = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    text.encoding = latin1 ? XA_STRING : c.atoms.utf8String;
    text.format = 8;
    text.nitems = bytes.size();
    XSetWMName(c.display, window, &text);
    XSetWMIconName(c.display, window, &text);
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
    return WindowManagerSelectionOwned(Open());
}

}  // namespace x11
