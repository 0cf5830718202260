#pragma once

// Asks the desktop portal (org.freedesktop.portal.Screenshot on the session bus) for a picture of
// the whole desktop, without the portal's own interactive dialog. The desktop may still ask the
// user for permission first, so the answer can take as long as a person takes. From connecting to
// the bus to the answer, everything happens inside one bounded wait (portal_bus_wait.h) that
// serves the caller's windows and can be stopped.
//
// Only the portal counts: its unique name is looked up first, and the answer is taken only from
// that name, on the request's own path; the portal leaving the bus ends the wait at once.

#include <time.h>

#include <chrono>
#include <string>

#include "portal/portal_bus_wait.h"
#include "portal/portal_failure.h"

namespace portal {

struct ScreenshotAnswer {
    Failure failure = Failure::NoFailure;
    std::string path;  // the picture's file, with failure NoFailure
    // When the request was sent, on the coarse wall clock that file times are taken from.
    timespec requested{};
};

ScreenshotAnswer TakeScreenshot(const WaitFor& wait);

// The bound TakeScreenshot is given by the screen's device context: a minute, the time a person
// may take over a permission dialog. Tests of what happens when no answer comes shorten it.
std::chrono::milliseconds AnswerBound();
void SetAnswerBound(std::chrono::milliseconds bound);

}  // namespace portal
