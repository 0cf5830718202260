// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include "steady_input.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// The server's key map holds one bit per key code in 32 bytes: code 50 is bit 2 of byte 6.
bool KeyIsDown(testing_x11::Probe& p, KeyCode code)
{
    char keys[32] = {};
    XQueryKeymap(p.Connection(), keys);
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}

struct PointerState {
    int x = 0, y = 0;
    bool buttonDown = false;
};

// The position kept is relative to the root, so it compares directly with a ScreenPoint.
PointerState Pointer(testing_x11::Probe& p)
{
    Window root = 0, child = 0;
    PointerState state;
    int x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(p.Connection(), p.Root(), &root, &child, &state.x, &state.y, &x, &y, &mask);
    state.buttonDown = (mask & Button1Mask) != 0;
    return state;
}

// Polls the key map until it agrees with the event sent. A failed wait is recorded without
// returning early, so a key that was pressed still gets its release.
void KeyEvent(testing_x11::Probe& p, KeyCode code, bool press)
{
    XTestFakeKeyEvent(p.Connection(), code, press ? True : False, CurrentTime);
    p.Sync();
    EXPECT_TRUE(p.WaitFor([&] { return KeyIsDown(p, code) == press; }))
        << "the server did not take the key " << (press ? "press" : "release") << " of key code " << int{code};
}

// Moves first, because a fake button event carries no position of its own and lands wherever the
// pointer is.
void ButtonEvent(testing_x11::Probe& p, const ScreenPoint& at, bool press)
{
    SteadyMove(p, at);
    XTestFakeButtonEvent(p.Connection(), 1, press ? True : False, CurrentTime);
    p.Sync();
    EXPECT_TRUE(p.WaitFor([&] { return Pointer(p).buttonDown == press; }))
        << "the server did not take the button " << (press ? "press" : "release") << " at " << at.x << ", " << at.y;
}

}  // namespace

// Shift goes down before the key and up after it, so it covers the whole keystroke. A keysym
// without a key gives code 0, and the assertion returns before anything is sent.
void SteadyKey(testing_x11::Probe& p, unsigned long keysym, bool withShift)
{
    const KeyCode shift = XKeysymToKeycode(p.Connection(), XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(p.Connection(), keysym);
    ASSERT_NE(code, 0) << "no key for keysym " << keysym;
    if (withShift)
        KeyEvent(p, shift, true);
    KeyEvent(p, code, true);
    KeyEvent(p, code, false);
    if (withShift)
        KeyEvent(p, shift, false);
}

// Returns with the key still down in the server until SteadyKeyUp is called with the same keysym.
void SteadyKeyDown(testing_x11::Probe& p, unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(p.Connection(), keysym);
    ASSERT_NE(code, 0) << "no key for keysym " << keysym;
    KeyEvent(p, code, true);
}

void SteadyKeyUp(testing_x11::Probe& p, unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(p.Connection(), keysym);
    ASSERT_NE(code, 0) << "no key for keysym " << keysym;
    KeyEvent(p, code, false);
}

void SteadyMove(testing_x11::Probe& p, const ScreenPoint& to)
{
    XTestFakeMotionEvent(p.Connection(), DefaultScreen(p.Connection()), to.x, to.y, CurrentTime);
    p.Sync();
    EXPECT_TRUE(p.WaitFor([&] {
        const PointerState state = Pointer(p);
        return state.x == to.x && state.y == to.y;
    })) << "the pointer did not get to "
        << to.x << ", " << to.y;
}

void SteadyPress(testing_x11::Probe& p, const ScreenPoint& at)
{
    ButtonEvent(p, at, true);
}

// Moves to the point with the button still down, so releasing away from the press makes a drag.
void SteadyRelease(testing_x11::Probe& p, const ScreenPoint& at)
{
    ButtonEvent(p, at, false);
}

void SteadyClick(testing_x11::Probe& p, const ScreenPoint& at)
{
    SteadyPress(p, at);
    SteadyRelease(p, at);
}
