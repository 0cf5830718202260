#pragma once

// The class library in one include.

#include "afx/cmd_target.h"
#include "afx/dialog.h"
#include "afx/message_map.h"
#include "afx/paint_dc.h"
#include "afx/win_app.h"
#include "afx/wnd.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/icons.h"
#include "win/message_box.h"
#include "win/resources.h"
#include "win/window.h"
