/*
 * Holds the process's single X connection: the first call of Open() makes it, and later calls
 * return the same Connection. Open() gathers the default screen, root, visual and size, then the
 * pixel format and the atoms, and sets g_open last. A display that cannot be opened, or whose
 * visual is unsupported, ends the program, so callers need no failure path. IsOpen() reads the
 * flag without opening anything.
 */
#include "x11/x11_connection.h"

#include <cstdio>
#include <cstdlib>

#include "x11/x11_error_trap.h"
#include "x11/x11_screen_size.h"

namespace x11 {

namespace {

Connection g_connection;
bool g_open = false;

[[noreturn]] void EndProgram(const char* why)
{
    std::fprintf(stderr, "%s: %s\n", kProgramName, why);
    // _Exit need not flush stdio buffers, so the message is pushed out first.
    std::fflush(stderr);
    // Nothing else can be done without the server, and tearing down windows would talk to it:
    // leave at once.
    std::_Exit(1);
}

// Xlib ends the process itself when an I/O error handler returns; this one leaves first, with the
// program's own message.
int OnIoError(Display*)
{
    EndProgram("lost the connection to the X server");
}

PixelFormat DescribeFormat(Display* display, const XVisualInfo& info)
{
    PixelFormat format;
    format.depth = info.depth;
    format.redMask = info.red_mask;
    format.greenMask = info.green_mask;
    format.blueMask = info.blue_mask;
    int count = 0;
    // Depth and bits per pixel are separate: a depth 24 visual commonly takes 32 bits per pixel in
    // an image. Open() refuses the display if bitsPerPixel is 0.
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == info.depth)
                format.bitsPerPixel = formats[i].bits_per_pixel;
        XFree(formats);
    }
    // True when a pixel is a little-endian 0x00RRGGBB word: red 12, green 34, blue 56 (hex) lie in
    // memory as 56 34 12 and a pad byte. Screen blocks can then be copied by whole words.
    format.isBgrx32 = format.bitsPerPixel == 32 && ImageByteOrder(display) == LSBFirst && format.redMask == 0xFF0000 &&
                      format.greenMask == 0x00FF00 && format.blueMask == 0x0000FF;
    return format;
}

Atoms InternAtoms(Display* display)
{
    const char* names[] = {"WM_PROTOCOLS",        "WM_DELETE_WINDOW",    "WM_STATE",
                           "_NET_WM_NAME",        "_NET_WM_ICON",        "_NET_WM_STATE",
                           "_NET_WM_STATE_MODAL", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_MOTIF_WM_HINTS",     "UTF8_STRING",         "_NET_WM_STATE_SKIP_TASKBAR",
                           "_NET_WM_PID",         "_NET_WM_PING"};
    constexpr int kCount = sizeof(names) / sizeof(names[0]);
    Atom atoms[kCount] = {};
    // One call for the whole list spares a round trip per name. False creates the atoms the server
    // does not have yet.
    XInternAtoms(display, const_cast<char**>(names), kCount, False, atoms);
    Atoms result{};
    Atom* fields[] = {&result.wmProtocols,     &result.wmDeleteWindow,  &result.wmState,
                      &result.netWmName,       &result.netWmIcon,       &result.netWmState,
                      &result.netWmStateModal, &result.netWmWindowType, &result.netWmWindowTypeDialog,
                      &result.motifWmHints,    &result.utf8String,      &result.netWmStateSkipTaskbar,
                      &result.netWmPid,        &result.netWmPing};
    // Names and fields pair up by position. This catches a different count, not a different order,
    // so a new atom goes at the same place in both lists.
    static_assert(sizeof(fields) / sizeof(fields[0]) == kCount);
    for (int i = 0; i < kCount; ++i)
        *fields[i] = atoms[i];
    return result;
}

}  // namespace

Connection& Open()
{
    if (g_open)
        return g_connection;

    // Set before connecting, so that a connection lost during the opening also ends through
    // OnIoError.
    XSetIOErrorHandler(OnIoError);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0')
            EndProgram("no X display: DISPLAY is not set");
        EndProgram("cannot open the X display (is DISPLAY right and the server running?)");
    }
    InstallErrorHandler();

    Connection& c = g_connection;
    c.display = display;
    c.screen = DefaultScreen(display);
    c.root = RootWindow(display, c.screen);
    c.visual = DefaultVisual(display, c.screen);
    c.colormap = DefaultColormap(display, c.screen);
    c.width = DisplayWidth(display, c.screen);
    c.height = DisplayHeight(display, c.screen);

    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(c.visual);
    int matches = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &matches);
    const bool trueColor = info != nullptr && matches > 0 && info->c_class == TrueColor;
    if (trueColor)
        c.format = DescribeFormat(display, *info);
    if (info != nullptr)
        XFree(info);
    // Screen blocks are converted through the visual's channel masks; a colour-mapped visual has
    // none, and 8 bits per channel or fewer with at most 32 bits per pixel is what we convert.
    if (!trueColor || c.format.bitsPerPixel == 0 || c.format.bitsPerPixel > 32 || c.format.depth < 15)
        EndProgram(
            "the X display's default visual is not a TrueColor visual of depth 15 or more; "
            "only such displays are supported");

    c.atoms = InternAtoms(display);
    FollowScreenSize(c);
    // RecordError ignores errors while IsOpen() is false, so an ErrorTrap catches nothing before
    // this point.
    g_open = true;
    return c;
}

bool IsOpen()
{
    return g_open;
}

}  // namespace x11

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its patterns' values behind offsets rather than pointers, so LeakSanitizer cannot
// follow them and reports every font we still hold at exit as lost. Only in sanitized builds.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif
