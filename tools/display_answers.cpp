// Exits 0 when the X display that DISPLAY names accepts a client, 1 when it does not: `make run`
// asks before it starts the program there, and runs on a private Xvfb when it does not answer.

#include <X11/Xlib.h>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 1;
    }
    XCloseDisplay(display);
    return 0;
}
