#pragma once

// X protocol errors never end the program. Requests that can fail run inside an ErrorTrap: the
// errors of the requests sent while it is open are its own, told apart from earlier ones by their
// request numbers, and Failed() waits for the server and says whether it refused any of them.
// Opening or closing a trap costs nothing: only Failed() waits, and only when the server has not
// answered for the last request yet. An error of a trap already closed is dropped when it comes;
// errors outside any trap are counted and dropped.
//
// Requests sent through the connection's xcb side never reach the traps: each is sent checked
// (its error comes with its cookie) or has a reply (its error comes instead of the reply).

#include <X11/Xlib.h>

namespace x11 {

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to handle every request so far; true when any of the trap's failed.
    bool Failed();

private:
    friend int RecordError(Display*, XErrorEvent*);
    Display* m_display;
    unsigned long m_first;  // the number of the trap's first request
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

// Waits for the server to handle every request sent so far, unless it is known to have: when the
// last request sent is the last one the server answered for, every error of ours has been read.
void SyncUnlessDone(Display* display);

}  // namespace x11
