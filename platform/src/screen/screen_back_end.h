#pragma once

// The ways of reaching what the monitor shows, one for each kind of screen, each in a file of its
// own and each a row of one table (screen.cpp), tried in order: the first row that serves the kind
// of screen this is now does the read or the draw. A new kind of desktop is one file and one row.

#include "screen/screen.h"
#include "screen/screen_kind.h"

namespace screen {

struct BackEnd {
    ScreenKind serves;
    bool (*read)(const Block& block, Rows rows);
    bool (*draw)(const Block& block, Rows rows);
    // Given what the program does while it waits; null for a back end that never waits.
    void (*setUp)(const Host& host);
};

// What more than one back end does, written once: reading the root window (a plain screen and a
// composited one; plain_root.cpp) and showing the block in a screen overlay (a composited screen
// and XWayland; overlay_window.cpp).
bool ReadRoot(const Block& block, Rows rows);
bool DrawInOverlay(const Block& block, Rows rows);

extern const BackEnd kDesktopPortal;   // desktop_portal.cpp: XWayland
extern const BackEnd kCompositedRoot;  // composited_root.cpp: a compositing manager runs
extern const BackEnd kPlainRoot;       // plain_root.cpp: a plain X screen

}  // namespace screen
