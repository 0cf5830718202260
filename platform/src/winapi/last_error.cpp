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
};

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
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    const DWORD known = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || (flags & ~known) != 0 || source != nullptr ||
        arguments != nullptr || buffer == nullptr || size == 0)
        return 0;
    const char* text = TextOf(messageId);
    if (text == nullptr)
        return 0;
    const std::size_t length = std::min<std::size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<DWORD>(length);
}
