// XWayland: the root window is neither what the monitor shows nor readable (its shared-memory
// read succeeds with black pixels), so it is never read. The Wayland desktop lends its picture
// through the desktop portal instead. The first read may bring up the desktop's permission
// dialog; while the answer comes, the program does what it gave the screen to do while it waits
// (its windows keep painting, input is kept for later) and stops waiting when it says so.
// Drawing goes into a screen overlay, which XWayland shows at its place.

#include <functional>

#include "portal/portal_screen_read.h"
#include "screen/overlay_window.h"
#include "screen/screen_back_end.h"
#include "win/errors.h"

namespace screen {

namespace {

Host g_host;

void SetUpPortal(const Host& host)
{
    g_host = host;
}

// Why the portal gave no picture, in the window API's words.
DWORD Reason(portal::Failure failure)
{
    switch (failure) {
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

bool ReadThroughPortal(const Block& block, Rows rows)
{
    const portal::Failure failure = portal::ReadScreenBlock(block.x, block.y, block.width, block.height, rows,
                                                            g_host.whileWaiting, g_host.stopWaiting);
    if (failure == portal::Failure::NoFailure)
        return true;
    SetLastError(Reason(failure));
    return false;
}

}  // namespace

const BackEnd kDesktopPortal{ScreenKind::XWayland, ReadThroughPortal, DrawInOverlay, SetUpPortal};

}  // namespace screen
