#pragma once

// Whether input waiting in the queue would cancel a dialog once it is taken: what a modal dialog's
// run tells a wait that may stop for it (messages/wait_stop.h).

#include "win/types.h"

// True when the queue holds, for the dialog: Escape (keys are queued for the top-level window,
// and the dialog keyboard makes Escape Cancel whichever of its controls has the focus); a press
// and a release inside its enabled Cancel button (a click: a press there that is released
// elsewhere clicks nothing); or its close box, which the dialog takes as Cancel.
bool CancelQueuedFor(HWND dialog);
