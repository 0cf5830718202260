/*
 * Holds one error code per thread and turns the platform's own codes into English text.
 * SetLastError stores a code and GetLastError reads it without clearing it. FormatMessageA works
 * from the code it is given and does not look at the stored one, so the two halves meet only in
 * the caller.
 */
#include "win/errors.h"

#include <algorithm>
#include <cstring>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

struct ErrorText {
    DWORD code;
    const char* text;
};

// The texts of the platform's own codes.
constexpr ErrorText kErrorTexts[] = {
    {ERROR_SCREEN_NOT_READABLE, "This desktop does not let programs read the screen."},
    {ERROR_SCREEN_NO_SESSION_BUS, "This desktop has no session bus to ask for a picture of the screen."},
    {ERROR_SCREEN_NO_PORTAL, "No desktop portal on this desktop takes pictures of the screen."},
    {ERROR_SCREEN_READ_REFUSED, "The desktop refused to let this program read the screen."},
    {ERROR_SCREEN_READ_CANCELLED,
     "The desktop cancelled the request to read the screen; some desktops do when there is no Pictures folder."},
    {ERROR_SCREEN_READ_TIMEOUT, "The desktop did not answer the request to read the screen within a minute."},
    {ERROR_SCREEN_PICTURE_UNREADABLE, "The desktop's picture of the screen cannot be read."},
    {ERROR_SCREEN_PICTURE_TOO_SMALL, "The desktop's picture of the screen does not cover the block."},
    {ERROR_SCREEN_BUS_SILENT, "The session bus took the connection but did not answer within a minute."},
    {ERROR_SCREEN_BUS_LOST, "The connection to the session bus ended before the desktop answered."},
    {ERROR_SCREEN_PORTAL_LEFT, "The desktop portal left the session bus before it answered."},
    {ERROR_SCREEN_PORTAL_FAILED, "The desktop portal failed the request to read the screen."},
    {ERROR_SCREEN_PICTURE_TOO_LARGE, "The desktop's picture of the screen is far larger than this display."},
    {ERROR_SCREEN_READ_STOPPED, "The request to read the screen was ended before the desktop answered."},
};

// Null for a code without an entry, which FormatMessageA turns into a result of 0.
const char* TextOf(DWORD code)
{
    for (const ErrorText& entry : kErrorTexts)
        if (entry.code == code)
            return entry.text;
    return nullptr;
}

}  // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD code)
{
    t_lastError = code;
}

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list* arguments)
{
    // Emptied before the checks, so a caller who ignores a result of 0 still reads a terminated
    // string.
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    const DWORD known = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // The system flag is required and the ignore-inserts flag may go with it; another flag, a
    // source or arguments give 0.
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || (flags & ~known) != 0 || source != nullptr ||
        arguments != nullptr || buffer == nullptr || size == 0)
        return 0;
    const char* text = TextOf(messageId);
    if (text == nullptr)
        return 0;
    // One byte is kept for the terminator: with size 10, a longer text is cut to 9 characters and
    // 9 is returned. size is at least 1 here, so size - 1 cannot wrap.
    const std::size_t length = std::min<std::size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<DWORD>(length);
}
