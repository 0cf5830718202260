#pragma once

// XTest input that waits, after each event, until the server shows that it has taken it: the key
// or button is down or up, the pointer is where it was sent. A window manager can hold a press
// back while the pointer goes on moving, and nothing binds the server to handle fake input before
// the requests that follow it; waiting keeps the events in order and where they were aimed.

#include "dialog_driver.h"
#include "x11_probe.h"

void SteadyKey(testing_x11::Probe& p, unsigned long keysym, bool withShift = false);
// One half of a keystroke, for a key held across other input.
void SteadyKeyDown(testing_x11::Probe& p, unsigned long keysym);
void SteadyKeyUp(testing_x11::Probe& p, unsigned long keysym);
void SteadyMove(testing_x11::Probe& p, const ScreenPoint& to);
void SteadyPress(testing_x11::Probe& p, const ScreenPoint& at);
void SteadyRelease(testing_x11::Probe& p, const ScreenPoint& at);
void SteadyClick(testing_x11::Probe& p, const ScreenPoint& at);
