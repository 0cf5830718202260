#pragma once

// X protocol errors never end the program. Requests that can fail run inside an ErrorTrap: it
// syncs before, so that earlier errors are not blamed on them, and Failed() syncs again and says
// whether the server refused anything in between. Errors outside any trap are counted and dropped.

#include <X11/Xlib.h>

namespace x11 {

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to handle every request so far; true when any of them failed.
    bool Failed();

private:
    friend int RecordError(Display*, XErrorEvent*);
    Display* m_display;
    ErrorTrap* m_outer;
    unsigned char m_errorCode = 0;
};

// Installs the handler that feeds the traps, as soon as the display is opened: until
// RecordErrorsOf names the connection, every error is dropped.
void InstallErrorHandler();

// From now on the connection's errors go to the traps (or are counted as strays). Other
// connections of the process (a test's own, say) are never recorded.
void RecordErrorsOf(Display* display);

// Errors that arrived with no trap open, since the display opened.
unsigned long StrayErrorCount();

}  // namespace x11
