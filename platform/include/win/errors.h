#pragma once

// The calling thread's last error: a function that fails records why with SetLastError, and the
// caller asks GetLastError right after the failure. Success does not clear it, so a caller that
// wants to tell "no reason given" apart sets ERROR_SUCCESS first. FormatMessageA gives the text
// of a code, so that the program's own code can say why without knowing what the platform is.

#include <cstdarg>

#include "win/types.h"

inline constexpr DWORD ERROR_SUCCESS = 0;

// This platform's own reasons, in the range the API leaves to applications (bit 29 set). Each has
// a text for FormatMessageA.
inline constexpr DWORD ERROR_SCREEN_NOT_READABLE = 0x20000001;  // the desktop does not let programs read it
// Why the desktop portal gave no picture of the screen (Wayland desktops).
inline constexpr DWORD ERROR_SCREEN_NO_SESSION_BUS = 0x20000002;
inline constexpr DWORD ERROR_SCREEN_NO_PORTAL = 0x20000003;
inline constexpr DWORD ERROR_SCREEN_READ_REFUSED = 0x20000004;
inline constexpr DWORD ERROR_SCREEN_READ_CANCELLED = 0x20000005;
inline constexpr DWORD ERROR_SCREEN_READ_TIMEOUT = 0x20000006;
inline constexpr DWORD ERROR_SCREEN_PICTURE_UNREADABLE = 0x20000007;
inline constexpr DWORD ERROR_SCREEN_PICTURE_TOO_SMALL = 0x20000008;
inline constexpr DWORD ERROR_SCREEN_BUS_SILENT = 0x20000009;
inline constexpr DWORD ERROR_SCREEN_BUS_LOST = 0x2000000A;
inline constexpr DWORD ERROR_SCREEN_PORTAL_LEFT = 0x2000000B;
inline constexpr DWORD ERROR_SCREEN_PORTAL_FAILED = 0x2000000C;
inline constexpr DWORD ERROR_SCREEN_PICTURE_TOO_LARGE = 0x2000000D;
// The caller asked for the read to end before the desktop answered (the user pressed Escape,
// say): no fault to show.
inline constexpr DWORD ERROR_SCREEN_READ_STOPPED = 0x2000000E;

DWORD GetLastError();
void SetLastError(DWORD code);

inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// With FORMAT_MESSAGE_FROM_SYSTEM (and optionally FORMAT_MESSAGE_IGNORE_INSERTS, which changes
// nothing: no text has inserts), copies the text of the code into buffer, NUL-terminated and cut
// to fit its size, and returns the number of characters copied without the NUL. The text is one
// sentence with no line break at its end. 0 for a code with no text, any other flags, a source,
// arguments, or no room; the buffer then holds an empty string if it has any room at all.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     va_list* arguments);
