#pragma once

// Asks the desktop portal (org.freedesktop.portal.Screenshot on the session bus) for a picture of
// the whole desktop, without the portal's own interactive dialog. The desktop may still ask the
// user for permission first, so the answer can take as long as a person takes; the wait is
// bounded, and the caller's serve function is called whenever the X connection has something to
// read, so that the program keeps painting meanwhile.

#include <chrono>
#include <functional>
#include <string>

#include "portal/portal_failure.h"

namespace portal {

struct ScreenshotAnswer {
    Failure failure = Failure::NoFailure;
    std::string path;  // the picture's file, with failure NoFailure
};

struct WaitFor {
    int displayFd = -1;           // polled beside the bus; -1 for none
    std::function<void()> serve;  // called when displayFd is readable, and once before each wait
    std::chrono::milliseconds bound{60000};
};

ScreenshotAnswer TakeScreenshot(const WaitFor& wait);

// The bound TakeScreenshot is given by the screen's device context: a minute, the time a person
// may take over a permission dialog. Tests of what happens when no answer comes shorten it.
std::chrono::milliseconds AnswerBound();
void SetAnswerBound(std::chrono::milliseconds bound);

}  // namespace portal
