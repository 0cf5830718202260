#pragma once

// The message box Test shows over the dialog for a test.tga it refuses: writing such a picture,
// and waiting for the box to come and to go.

#include "x11_probe.h"

inline constexpr char kBoxCaption[] = "Error";

// Writes a test.tga Test refuses (type 10, run-length encoded); false if it cannot be written.
bool WriteRefusedImage();

// Waits for the box to be shown with the input focus; 0 if it does not come.
Window WaitForBox(testing_x11::Probe& p);

// Waits for every box to be gone.
bool BoxIsGone(testing_x11::Probe& p);
