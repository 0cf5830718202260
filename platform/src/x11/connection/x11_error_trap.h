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
    unsigned char ErrorCode() const { return m_errorCode; }

private:
    friend int RecordError(Display*, XErrorEvent*);
    Display* m_display;
    ErrorTrap* m_outer;
    unsigned char m_errorCode = 0;
};

// Installs the handler that feeds the traps. Called once when the display opens.
void InstallErrorHandler();

// Errors that arrived with no trap open, since the display opened.
unsigned long StrayErrorCount();

}  // namespace x11
