#include "x11/connection/x11_connection.h"

#include <X11/extensions/Xrender.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "x11/connection/x11_error_trap.h"
#include "x11/display/x11_input_devices.h"
#include "x11/display/x11_output_layout.h"
#include "x11/display/x11_screen_size.h"
#include "x11/display/x11_selection_owners.h"
#include "x11/connection/x11_server_extensions.h"
#include "x11/display/x11_shared_memory_support.h"

namespace x11 {

namespace {

Connection g_connection;
bool g_open = false;

[[noreturn]] void EndProgram(const char* why)
{
    std::fprintf(stderr, "%s: %s\n", kProgramName, why);
    std::fflush(stderr);
    // Nothing else can be done without the server, and tearing down windows would talk to it:
    // leave at once.
    std::_Exit(1);
}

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
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == info.depth)
                format.bitsPerPixel = formats[i].bits_per_pixel;
        XFree(formats);
    }
    format.isBgrx32 = format.bitsPerPixel == 32 && ImageByteOrder(display) == LSBFirst && format.redMask == 0xFF0000 &&
                      format.greenMask == 0x00FF00 && format.blueMask == 0x0000FF;
    return format;
}

Atoms InternAtoms(Display* display, int screen)
{
    Atoms result{};
    const std::string windowManager = "WM_S" + std::to_string(screen);
    const std::string compositor = "_NET_WM_CM_S" + std::to_string(screen);
    const std::pair<const char*, Atom*> wanted[] = {
        {"WM_PROTOCOLS", &result.wmProtocols},
        {"WM_DELETE_WINDOW", &result.wmDeleteWindow},
        {"WM_STATE", &result.wmState},
        {"_NET_WM_NAME", &result.netWmName},
        {"_NET_WM_ICON", &result.netWmIcon},
        {"_NET_WM_STATE", &result.netWmState},
        {"_NET_WM_STATE_MODAL", &result.netWmStateModal},
        {"_NET_WM_STATE_SKIP_TASKBAR", &result.netWmStateSkipTaskbar},
        {"_NET_WM_PID", &result.netWmPid},
        {"_NET_WM_PING", &result.netWmPing},
        {"_NET_WM_WINDOW_TYPE", &result.netWmWindowType},
        {"_NET_WM_WINDOW_TYPE_DIALOG", &result.netWmWindowTypeDialog},
        {"_NET_WM_WINDOW_TYPE_NOTIFICATION", &result.netWmWindowTypeNotification},
        {"_NET_ACTIVE_WINDOW", &result.netActiveWindow},
        {"_NET_WM_USER_TIME", &result.netWmUserTime},
        {"_MOTIF_WM_HINTS", &result.motifWmHints},
        {"UTF8_STRING", &result.utf8String},
        {"_COMPTON_SHADOW", &result.comptonShadow},
        {"_QUARRIN_TIME_STAMP", &result.programTimeStamp},
        {windowManager.c_str(), &result.windowManagerSelection},
        {compositor.c_str(), &result.compositorSelection},
    };
    constexpr int kCount = sizeof(wanted) / sizeof(wanted[0]);
    // Sent together, and waited for together.
    char* names[kCount] = {};
    Atom atoms[kCount] = {};
    for (int i = 0; i < kCount; ++i)
        names[i] = const_cast<char*>(wanted[i].first);
    XInternAtoms(display, names, kCount, False, atoms);
    for (int i = 0; i < kCount; ++i)
        *wanted[i].second = atoms[i];
    return result;
}

// What the platform needs to know of the server, asked in three round trips past Xlib's own: each
// question goes out before the next wait of Xlib's that it can ride with, and is answered, without
// a wait of its own, by the time the connection is open.
void AskTheServer(Connection& c)
{
    // The extensions' numbers, the root's events and size; the atoms wait for all of them.
    AskAboutExtensions(c);
    FollowScreenSize(c);
    c.atoms = InternAtoms(c.display, c.screen);
    // What needs an extension's number or an atom. Xft asks RENDER for its version and its
    // formats with the first font: asked here, they carry the other questions.
    FollowManagerSelections(c);
    AskAboutSharedMemory(c);
    AskAboutOutputs(c);
    AskInputDeviceNames(c);
    int renderEvents = 0, renderErrors = 0;
    const bool render = XRenderQueryExtension(c.display, &renderEvents, &renderErrors) == True;
    // What needs an answer of the round before: each output's name.
    AskOutputNames(c);
    if (render)
        XRenderQueryFormats(c.display);
    TakeScreenSize(c);
}

}  // namespace

Connection& Open()
{
    if (g_open)
        return g_connection;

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

    c.xcb = XGetXCBConnection(display);
    AskTheServer(c);
    g_open = true;
    RecordErrorsOf(display);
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
