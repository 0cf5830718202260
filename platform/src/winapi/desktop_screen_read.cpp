#include "win/errors.h"
#include "winapi/screen_surface.h"

// No Wayland desktop lends its picture to an X client yet: reading is refused, and says so.
DWORD ReadDesktopScreen(int, int, int, int, x11::PixelRows)
{
    return ERROR_SCREEN_NOT_READABLE;
}
