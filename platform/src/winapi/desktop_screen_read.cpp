#include "portal/portal_screen_read.h"
#include "win/errors.h"
#include "winapi/message_queue.h"
#include "winapi/screen_surface.h"

// The Wayland desktop lends its picture through the desktop portal. The first read may bring up
// the desktop's permission dialog; while the answer comes, the program's windows keep painting
// and take no input.
DWORD ReadDesktopScreen(int x, int y, int width, int height, x11::PixelRows rows)
{
    switch (portal::ReadScreenBlock(x, y, width, height, rows, ServeWhileBusy)) {
    case portal::Failure::NoFailure: return ERROR_SUCCESS;
    case portal::Failure::NoSessionBus: return ERROR_SCREEN_NO_SESSION_BUS;
    case portal::Failure::BusSilent: return ERROR_SCREEN_BUS_SILENT;
    case portal::Failure::BusLost: return ERROR_SCREEN_BUS_LOST;
    case portal::Failure::NoPortal: return ERROR_SCREEN_NO_PORTAL;
    case portal::Failure::PortalLeft: return ERROR_SCREEN_PORTAL_LEFT;
    case portal::Failure::PortalFailed: return ERROR_SCREEN_PORTAL_FAILED;
    case portal::Failure::Refused: return ERROR_SCREEN_READ_REFUSED;
    case portal::Failure::Cancelled: return ERROR_SCREEN_READ_CANCELLED;
    case portal::Failure::TimedOut: return ERROR_SCREEN_READ_TIMEOUT;
    case portal::Failure::Stopped: return ERROR_SCREEN_READ_STOPPED;
    case portal::Failure::UnreadablePicture: return ERROR_SCREEN_PICTURE_UNREADABLE;
    case portal::Failure::PictureTooLarge: return ERROR_SCREEN_PICTURE_TOO_LARGE;
    case portal::Failure::PictureTooSmall: return ERROR_SCREEN_PICTURE_TOO_SMALL;
    }
    return ERROR_SCREEN_NOT_READABLE;
}
