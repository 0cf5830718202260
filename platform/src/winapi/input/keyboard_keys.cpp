#include "winapi/input/keyboard_keys.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <bitset>
#include <map>

#include "win/window.h"
#include "x11/connection/x11_connection.h"
#include "x11/windows/x11_input_focus.h"

namespace {

// Key-message parameters as the window API lays them out: the repeat count in the low word, the
// previous key state in bit 30, the transition (1 for a release) in bit 31.
constexpr LPARAM kWasDown = LPARAM{1} << 30;
constexpr LPARAM kFirstPress = 1;
constexpr LPARAM kRepeatPress = 1 | kWasDown;
constexpr LPARAM kRelease = 1 | kWasDown | (LPARAM{1} << 31);

std::bitset<256> g_down;          // X key codes the program has seen go down and not come up
std::map<WPARAM, HWND> g_owners;  // the top-level window that took a held key's press
bool g_shiftDown = false;         // as the key messages taken so far say
Time g_userTime = 0;

WPARAM VirtualKey(KeySym keysym)
{
    switch (keysym) {
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_BackSpace: return VK_BACK;
    case XK_F1: return VK_F1;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    default: break;
    }
    if (keysym >= XK_a && keysym <= XK_z)
        return static_cast<WPARAM>('A' + (keysym - XK_a));
    if ((keysym >= XK_A && keysym <= XK_Z) || (keysym >= XK_0 && keysym <= XK_9))
        return static_cast<WPARAM>(keysym);
    return 0;
}

// Without detectable auto-repeat the server sends a held key as a release and a press with the
// same time stamp (or a millisecond apart), one after the other, in one go: the release is part of
// the repeat. The press need not have reached us with the release; the server writes it before its
// answer to any later request, so a round trip brings it if it is coming.
bool IsAutoRepeatRelease(const XKeyEvent& release)
{
    Display* display = x11::Open().display;
    if (XEventsQueued(display, QueuedAfterReading) == 0) {
        XSync(display, False);
        if (XEventsQueued(display, QueuedAlready) == 0)
            return false;
    }
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.window == release.window &&
           next.xkey.time >= release.time && next.xkey.time - release.time <= 1;
}

}  // namespace

void PrepareKeyboard()
{
    // Without it, the look-ahead finds the repeats. The answer is needed only when a key comes up.
    static const bool asked = (x11::AskDetectableAutoRepeat(true), true);
    static_cast<void>(asked);
}

bool UseServerKeyRepeat(bool on)
{
    x11::AskDetectableAutoRepeat(on);
    return x11::DetectableAutoRepeatDone();
}

std::optional<MSG> TranslateKeyEvent(WindowRecord* window, const XEvent& event)
{
    const XKeyEvent& key = event.xkey;
    NoteUserTime(key.time);
    const unsigned code = key.keycode % 256;
    const bool press = event.type == KeyPress;
    LPARAM shape = kFirstPress;
    if (press) {
        shape = g_down[code] ? kRepeatPress : kFirstPress;
        g_down[code] = true;
    } else {
        if (!x11::HeldKeysComeAsPressesOnly() && IsAutoRepeatRelease(key))
            return std::nullopt;
        if (!g_down[code])
            return std::nullopt;  // its press went to another program
        g_down[code] = false;
        shape = kRelease;
    }
    KeySym keysym = NoSymbol;
    char text[8];
    XKeyEvent copy = key;
    XLookupString(&copy, text, sizeof text, &keysym, nullptr);
    const WPARAM virtualKey = VirtualKey(keysym);
    if (virtualKey == 0 || window == nullptr)
        return std::nullopt;
    return MSG{TopLevelOf(window)->handle, press ? WM_KEYDOWN : WM_KEYUP, virtualKey, shape};
}

void OnKeymapNotify(const XKeymapEvent& event)
{
    // The vector covers key codes 8 to 255.
    for (unsigned code = 8; code < 256; ++code)
        if ((event.key_vector[code / 8] & (1 << (code % 8))) == 0)
            g_down[code] = false;
}

Time LastUserTime()
{
    return g_userTime;
}

void NoteUserTime(Time time)
{
    if (time != CurrentTime)
        g_userTime = time;
}

bool TakeKeyMessage(const MSG& message, HWND target)
{
    const WPARAM key = message.wParam;
    if (key == VK_SHIFT)
        g_shiftDown = message.message == WM_KEYDOWN;
    WindowRecord* window = LiveWindow(target);
    const HWND topLevel = window != nullptr ? TopLevelOf(window)->handle : nullptr;
    const bool firstPress = message.message == WM_KEYDOWN && (message.lParam & kWasDown) == 0;
    if (firstPress) {
        g_owners[key] = topLevel;
        return topLevel != nullptr;
    }
    const auto owner = g_owners.find(key);
    const bool deliver = owner != g_owners.end() && owner->second != nullptr && owner->second == topLevel;
    if (message.message == WM_KEYUP && owner != g_owners.end())
        g_owners.erase(owner);
    return deliver;
}

SHORT GetKeyState(int virtualKey)
{
    // The release of Shift after Shift+Tab often arrives before the Tab has been handled: the
    // state goes with the messages, so the Tab still sees Shift down.
    return virtualKey == static_cast<int>(VK_SHIFT) && g_shiftDown ? static_cast<SHORT>(-128) : SHORT{0};
}
