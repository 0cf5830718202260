#pragma once

// The test's own connection to the X server: it looks at the screen and at windows the way another
// client would, and gives input through XTest as a user would.

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_x11 {

// Pixels as B, G, R and a 0 byte, rows top-down.
struct Block {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;  // x, y on the root
};

// Whether a list of atoms or windows, as the server gives them, holds the one asked about.
inline bool Contains(const std::vector<XID>& ids, XID id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Whose X error handler the process runs. Xlib has one for all connections: a test that runs the
// platform in its own process keeps the platform's, which records errors and never exits; a test
// of a separate program has none and ignores them.
enum class ErrorHandler { KeepTheProcesses, IgnoreErrors };

class Probe {
public:
    // DISPLAY must name a running server.
    explicit Probe(ErrorHandler handler = ErrorHandler::KeepTheProcesses);
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    Display* Connection() const { return m_display; }
    Window Root() const;
    // The screen's size now, after any change made while the server runs.
    int ScreenWidth() const;
    int ScreenHeight() const;
    int Depth() const;
    Atom AtomOf(const char* name) const;
    // Waits until the server has handled everything sent on this connection.
    void Sync() const;

    // What the screen shows (the root window with every window on it), clipped by the caller.
    Block ReadScreen(int x, int y, int width, int height) const;
    Block ReadWindow(Window window, int x, int y, int width, int height) const;
    // Makes the pattern the root window's background, so it stays there and comes back wherever
    // a window leaves. It is the desktop's picture for a compositing manager too (_XROOTPMAP_ID),
    // which paints that instead of the root's background.
    void FillRoot(const std::function<std::uint32_t(int x, int y)>& pattern);
    // A borderless override-redirect window showing the pattern (x, y relative to the window), mapped
    // above every other; the server repaints it by itself. It goes with the probe.
    Window ShowPatternWindow(const Geometry& where, const std::function<std::uint32_t(int x, int y)>& pattern) const;

    // XTest input, handled by the server when these return.
    void MovePointer(int x, int y) const;
    void PressButton(int x, int y) const;
    void ReleaseButton(int x, int y) const;
    void Click(int x, int y) const;
    void Key(unsigned long keysym, bool withShift = false) const;
    // What a window manager sends when the user clicks the close box.
    void SendDeleteWindow(Window window) const;

    // The children of the root, bottom to top; without a window manager they are the top-levels.
    std::vector<Window> RootChildren() const;
    std::vector<Window> Children(Window window) const;
    // Top-level windows whose name (UTF-8) is name, without a window manager or with one.
    std::vector<Window> FindTopLevels(const std::string& name) const;
    std::string NameOf(Window window) const;
    Window TransientFor(Window window) const;
    std::vector<Atom> Atoms(Window window, const char* property) const;
    std::vector<unsigned long> Cardinals(Window window, const char* property) const;
    Geometry GeometryOf(Window window) const;
    bool IsShown(Window window) const;
    Window FocusWindow() const;

    // Polls until the condition holds (true) or the time runs out (false).
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000) const;

private:
    Pixmap PatternPixmap(int width, int height, const std::function<std::uint32_t(int x, int y)>& pattern) const;

    Display* m_display = nullptr;
    Pixmap m_desktopPicture = 0;
};

// Writes the block as an 8-bit RGB PNG. False when it cannot.
bool SavePng(const std::string& path, const Block& block);

// A channel of a B, G, R, X pixel.
inline unsigned Channel(std::uint32_t pixel, int index)
{
    return (pixel >> (8 * index)) & 0xFF;
}

// For a failure message: how many pixels of the ring round a block differ between two pictures of
// the block and its ring, and by how much at most in a channel. The block, width x height, sits
// ring pixels in from each edge of the pictures.
std::string RingChange(const Block& before, const Block& after, int ring, int width, int height);

}  // namespace testing_x11
