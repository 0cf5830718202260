#include "screen/screen.h"

#include "win/errors.h"
#include "x11/connection/x11_connection.h"
#include "screen/screen_kind.h"
#include "screen/overlay_window.h"

bool ReadScreenBlock(int x, int y, int width, int height, x11::PixelRows rows)
{
    switch (x11::CurrentScreenKind()) {
    case x11::ScreenKind::PlainX:
    case x11::ScreenKind::Composited:
        // A compositor's root reads back the picture it composed, screen overlays included.
        return x11::ReadBlock(x11::Open().root, x, y, width, height, rows);
    case x11::ScreenKind::XWayland: {
        // Never the root here: its shared-memory read succeeds with black pixels.
        const DWORD why = ReadDesktopScreen(x, y, width, height, rows);
        if (why == ERROR_SUCCESS)
            return true;
        SetLastError(why);
        return false;
    }
    }
    return false;
}

bool DrawScreenBlock(GC gc, int x, int y, int width, int height, x11::PixelRows rows)
{
    // An overlay already at the place keeps its job when a compositor has stopped since: drawing
    // on the root under it would be hidden by it, and taking it away would expose the windows
    // under it, whose repaint would wipe the drawing at once.
    if (x11::CurrentScreenKind() == x11::ScreenKind::PlainX && !x11::OverlayAt(x, y))
        return x11::WriteBlock(x11::Open().root, gc, x, y, width, height, rows);
    return x11::ShowInOverlay(x, y, width, height, rows);
}
