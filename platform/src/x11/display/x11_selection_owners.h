#pragma once

// Whether someone owns the window manager's selection (WM_S<screen>) or the compositing manager's
// (_NET_WM_CM_S<screen>). Asked once, as the connection opens, and followed from then on through
// the XFixes extension, whose events say who took a selection and when its owner let it go, went
// away or had its window destroyed: a manager that starts or stops while the program runs is
// known from the first event read after it did, with no request of ours. A server without XFixes
// is asked each time.

namespace x11 {

struct Connection;

// Asks for the events and for the owners now. Needs the atoms and XFixes' answer.
void FollowManagerSelections(Connection& c);

bool WindowManagerSelectionOwned(Connection& c);
bool CompositorSelectionOwned(Connection& c);

}  // namespace x11
