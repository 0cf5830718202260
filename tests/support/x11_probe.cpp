/*
 * Looks at the screen and its windows, sends input and waits for conditions, all over one X
 * connection that lasts as long as the object. Pixels pass through the default visual's colour
 * masks in both directions: images from the server become Blocks, and patterns become pixmaps.
 * Methods that send input or change windows end in a round trip, so the server has handled their
 * requests when they return. A query that fails gives an empty or zero result, as long as the
 * process's error handler returns. The PNG writer and the ring comparison work on Blocks alone and
 * need no connection.
 */
#include "x11_probe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>

namespace testing_x11 {

namespace {

// A test's driver thread talks to the X server on its own connection while the main thread runs a
// modal loop on the platform's. Xlib must be told before its first call in the process, so this
// runs before main in every program that uses a probe.
const bool g_threadsReady = XInitThreads() != 0;

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;  // a probe that asks about a window that just went gets nothing, not an exit
}

// The position of the lowest set bit: 0xFF00 gives 8. A zero mask gives 0; without that test the
// loop would never end.
int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The length of the run of ones that starts at the lowest set bit: 0xF800 is shifted down to 0x1F
// and gives 5. A zero mask gives 0.
int BitsOf(unsigned long mask)
{
    int bits = 0;
    for (mask >>= ShiftOf(mask); (mask & 1) != 0; mask >>= 1)
        ++bits;
    return bits;
}

// A channel of an X pixel as 8 bits: the top bits of a wide channel, a narrow one spread out.
unsigned ToByte(unsigned long pixel, unsigned long mask)
{
    const int bits = BitsOf(mask);
    if (bits == 0)
        return 0;
    const unsigned long value = (pixel & mask) >> ShiftOf(mask);
    // A 10-bit channel drops its two lowest bits: 1023 >> 2 is 255.
    if (bits >= 8)
        return static_cast<unsigned>(value >> (bits - 8));
    // Scales so that the largest value becomes 255, with top / 2 added to round to the nearest.
    // For 5 bits top is 31, and 16 gives (4080 + 15) / 31 = 132.
    const unsigned long top = (1ul << bits) - 1;
    return static_cast<unsigned>((value * 255 + top / 2) / top);
}

// The way back from ToByte, exact for channels of 8 bits or more. Narrow ones lose their low bits:
// in 5 bits 200 is stored as 25 and reads back as 206, so a test on such a screen cannot expect
// the very colour it drew.
unsigned long FromByte(unsigned byte, unsigned long mask)
{
    const int bits = BitsOf(mask);
    const unsigned long value = bits >= 8 ? static_cast<unsigned long>(byte) << (bits - 8) : byte >> (8 - bits);
    return value << ShiftOf(mask);
}

}  // namespace

Probe::Probe(ErrorHandler handler)
{
    // Installed before the connection opens, and it stays in place for the process after the probe
    // is gone.
    if (handler == ErrorHandler::IgnoreErrors)
        XSetErrorHandler(IgnoreErrors);
    m_display = XOpenDisplay(nullptr);
    if (m_display == nullptr)
        throw std::runtime_error("the probe cannot open the display");
}

// Closing the connection also makes the server free what was created on it, which is how the
// pattern windows and the desktop's picture go away.
Probe::~Probe()
{
    XCloseDisplay(m_display);
}

Window Probe::Root() const
{
    return DefaultRootWindow(m_display);
}

namespace {

// The root's size as the server has it now: Xlib's DisplayWidth and DisplayHeight keep the size of
// when the connection opened unless the client follows RandR's events, which the probe does not.
std::pair<int, int> RootSize(Display* display)
{
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth) == 0)
        return {0, 0};
    return {static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace

int Probe::ScreenWidth() const
{
    return RootSize(m_display).first;
}

int Probe::ScreenHeight() const
{
    return RootSize(m_display).second;
}

int Probe::Depth() const
{
    return DefaultDepth(m_display, DefaultScreen(m_display));
}

// False means that an unknown name is created, so this works before any other client has used the
// name.
Atom Probe::AtomOf(const char* name) const
{
    return XInternAtom(m_display, name, False);
}

// False keeps events that have already arrived in the queue.
void Probe::Sync() const
{
    XSync(m_display, False);
}

// The area must lie inside the window, and the part of a window within the screen, or the server
// refuses the request. Colours are split by the default visual's masks, so the window is taken to
// use that visual.
Block Probe::ReadWindow(Window window, int x, int y, int width, int height) const
{
    Block block;
    XImage* image = XGetImage(m_display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    // A failed read shows as a block of width and height 0.
    if (image == nullptr)
        return block;
    block.width = width;
    block.height = height;
    block.pixels.resize(static_cast<std::size_t>(width * height));
    Visual* visual = DefaultVisual(m_display, DefaultScreen(m_display));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            // Blue goes lowest: blue 0x10, green 0x20 and red 0x30 make 0x00302010, the order that
            // Channel reads by index.
            block.pixels[static_cast<std::size_t>(row * width + column)] = ToByte(pixel, visual->blue_mask) |
                                                                           (ToByte(pixel, visual->green_mask) << 8) |
                                                                           (ToByte(pixel, visual->red_mask) << 16);
        }
    XDestroyImage(image);
    return block;
}

Block Probe::ReadScreen(int x, int y, int width, int height) const
{
    return ReadWindow(Root(), x, y, width, height);
}

// Draws the pattern into an image on this side and sends it to a new pixmap in one go. The caller
// owns the pixmap and must free it.
Pixmap Probe::PatternPixmap(int width, int height, const std::function<std::uint32_t(int x, int y)>& pattern) const
{
    const int screen = DefaultScreen(m_display);
    Visual* visual = DefaultVisual(m_display, screen);
    Pixmap pixmap = XCreatePixmap(m_display, Root(), static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  static_cast<unsigned>(Depth()));
    // A line length of 0 lets Xlib work it out from the width, the depth and the 32-bit padding.
    // The buffer can be sized only after that, so the image starts without data.
    XImage* image = XCreateImage(m_display, visual, static_cast<unsigned>(Depth()), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    // Must come from the C heap, because XDestroyImage below frees the data together with the
    // image.
    image->data =
        static_cast<char*>(calloc(static_cast<std::size_t>(image->bytes_per_line), static_cast<std::size_t>(height)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pattern(x, y);
            XPutPixel(image, x, y,
                      FromByte(Channel(p, 0), visual->blue_mask) | FromByte(Channel(p, 1), visual->green_mask) |
                          FromByte(Channel(p, 2), visual->red_mask));
        }
    GC gc = XCreateGC(m_display, pixmap, 0, nullptr);
    XPutImage(m_display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFreeGC(m_display, gc);
    XDestroyImage(image);
    return pixmap;
}

// The new picture is set and announced before the old one is freed, so the property does not name
// a freed pixmap in between.
void Probe::FillRoot(const std::function<std::uint32_t(int x, int y)>& pattern)
{
    Pixmap pixmap = PatternPixmap(ScreenWidth(), ScreenHeight(), pattern);
    XSetWindowBackgroundPixmap(m_display, Root(), pixmap);
    // A new background is not painted by itself; clearing the window draws it.
    XClearWindow(m_display, Root());
    // The desktop's picture must stay while a compositor may paint it: it lives as long as the probe.
    XChangeProperty(m_display, Root(), AtomOf("_XROOTPMAP_ID"), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pixmap), 1);
    if (m_desktopPicture != 0)
        XFreePixmap(m_display, m_desktopPicture);
    m_desktopPicture = pixmap;
    Sync();
}

Window Probe::ShowPatternWindow(const Geometry& where, const std::function<std::uint32_t(int x, int y)>& pattern) const
{
    Pixmap pixmap = PatternPixmap(where.width, where.height, pattern);
    XSetWindowAttributes attributes{};
    // Keeps a window manager from framing, moving or resizing the window, so it appears exactly at
    // the place asked for.
    attributes.override_redirect = True;
    attributes.background_pixmap = pixmap;
    const Window window = XCreateWindow(m_display, Root(), where.x, where.y, static_cast<unsigned>(where.width),
                                        static_cast<unsigned>(where.height), 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect | CWBackPixmap, &attributes);
    // The server keeps the background for as long as the window needs it, so the pixmap's own name
    // can go at once.
    XFreePixmap(m_display, pixmap);
    XMapRaised(m_display, window);
    Sync();
    return window;
}

void Probe::MovePointer(int x, int y) const
{
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
    Sync();
}

// Leaves button 1 held down until ReleaseButton. A release at another place makes a drag, since
// both methods move the pointer before they touch the button.
void Probe::PressButton(int x, int y) const
{
    MovePointer(x, y);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    Sync();
}

void Probe::ReleaseButton(int x, int y) const
{
    MovePointer(x, y);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    Sync();
}

void Probe::Click(int x, int y) const
{
    PressButton(x, y);
    ReleaseButton(x, y);
}

// A keysym is turned into the key that carries it, and the key alone does not say which of its
// symbols is meant. XK_a and XK_A normally share one key, so a capital needs withShift. Shift goes
// down first and comes up last, so that it covers the whole stroke.
void Probe::Key(unsigned long keysym, bool withShift) const
{
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (withShift)
        XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    if (withShift)
        XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
    Sync();
}

void Probe::SendDeleteWindow(Window window) const
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = AtomOf("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(AtomOf("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client has selected.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    Sync();
}

// Keeps the server's stacking order, bottom to top. A window that has gone gives an empty list,
// the same as one without children.
std::vector<Window> Probe::Children(Window window) const
{
    std::vector<Window> result;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(m_display, window, &root, &parent, &children, &count) != 0) {
        result.assign(children, children + count);
        if (children != nullptr)
            XFree(children);
    }
    return result;
}

std::vector<Window> Probe::RootChildren() const
{
    return Children(Root());
}

// Reads _NET_WM_NAME alone, so a window that sets just the older WM_NAME has an empty name here.
// The length counts 4-byte units: 1024 of them allow 4096 bytes, and a longer name is cut there.
std::string Probe::NameOf(Window window) const
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(m_display, window, AtomOf("_NET_WM_NAME"), 0, 1024, False, AtomOf("UTF8_STRING"), &type,
                           &format, &items, &remaining, &data) == Success &&
        data != nullptr && format == 8)
        name.assign(reinterpret_cast<char*>(data), items);
    if (data != nullptr)
        XFree(data);
    return name;
}

std::vector<Window> Probe::FindTopLevels(const std::string& name) const
{
    std::vector<Window> found;
    // Without a window manager our windows are children of the root; with one, they sit inside its
    // frames, a level or two further down (openbox: frame, client; icewm: frame, container, client).
    std::vector<Window> level = RootChildren();
    // Goes down level by level through the root's children, their children and one level more. A
    // window that matches is not searched further, so a child with the same name is not reported
    // as well. The last level is compared but not opened.
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<Window> next;
        for (Window window : level) {
            if (NameOf(window) == name)
                found.push_back(window);
            else if (depth < 2)
                for (Window inner : Children(window))
                    next.push_back(inner);
        }
        level = std::move(next);
    }
    return found;
}

// Gives 0 when the window has no such hint or is gone.
Window Probe::TransientFor(Window window) const
{
    Window owner = 0;
    if (XGetTransientForHint(m_display, window, &owner) == 0)
        return 0;
    return owner;
}

std::vector<Atom> Probe::Atoms(Window window, const char* property) const
{
    std::vector<Atom> atoms;
    for (unsigned long value : Cardinals(window, property))
        atoms.push_back(static_cast<Atom>(value));
    return atoms;
}

// Takes a property of whatever type as long as its items are 32 bits wide, which is why Atoms can
// use it too. A missing property is reported with format 0 and so gives an empty list.
std::vector<unsigned long> Probe::Cardinals(Window window, const char* property) const
{
    std::vector<unsigned long> values;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, window, AtomOf(property), 0, 1 << 20, False, AnyPropertyType, &type, &format,
                           &items, &remaining, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);  // format 32 is C long
        values.assign(longs, longs + items);
    }
    if (data != nullptr)
        XFree(data);
    return values;
}

Geometry Probe::GeometryOf(Window window) const
{
    Geometry geometry;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(m_display, window, &attributes) == 0)
        return geometry;
    Window child = 0;
    // The attributes give a position relative to the parent, which under a window manager is often
    // a frame. Translating the window's own corner gives its place on the root.
    XTranslateCoordinates(m_display, window, Root(), 0, 0, &geometry.x, &geometry.y, &child);
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    return geometry;
}

// IsViewable also requires every ancestor to be mapped. A window wholly covered by others still
// counts as shown.
bool Probe::IsShown(Window window) const
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The result may be None (0) or PointerRoot (1), which are not windows to ask further questions
// about.
Window Probe::FocusWindow() const
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    return focus;
}

// Syncs before each try, so the condition sees the effect of requests already sent. The condition
// comes before the clock, so even a timeout of 0 tests it once.
bool Probe::WaitFor(const std::function<bool()>& condition, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Sync();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool SavePng(const std::string& path, const Block& block)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports an error by jumping back to this setjmp with a non-zero value. The block is
    // then skipped, ok stays false, and the clean-up below still runs.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(block.width), static_cast<png_uint_32>(block.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<std::size_t>(block.width) * 3);
        for (int y = 0; y < block.height; ++y) {
            for (int x = 0; x < block.width; ++x) {
                const std::uint32_t p = block.At(x, y);
                // PNG wants red first while the pixel has blue in its lowest byte, so the channels
                // are taken in reverse.
                row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<png_byte>(Channel(p, 2));
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(Channel(p, 1));
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(Channel(p, 0));
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    std::fclose(file);
    return ok;
}

std::string RingChange(const Block& before, const Block& after, int ring, int width, int height)
{
    // Also catches the case where one of the two reads failed and left an empty block.
    if (before.width != after.width || before.height != after.height)
        return "not read";
    int changed = 0;
    unsigned most = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) {
            // With ring 10 and width 100, columns 10 to 109 belong to the block and are left out,
            // provided the row is inside it too.
            const bool inBlock = x >= ring && y >= ring && x < ring + width && y < ring + height;
            if (inBlock || before.At(x, y) == after.At(x, y))
                continue;
            ++changed;
            for (int channel = 0; channel < 3; ++channel) {
                const int difference = static_cast<int>(Channel(before.At(x, y), channel)) -
                                       static_cast<int>(Channel(after.At(x, y), channel));
                // Keeps the largest difference in a single channel, not a sum: a pixel whose blue
                // changes by 6 and red by 2 counts as 6.
                most = std::max(most, static_cast<unsigned>(std::abs(difference)));
            }
        }
    return std::to_string(changed) + " pixels of the ring changed, by up to " + std::to_string(most);
}

}  // namespace testing_x11
