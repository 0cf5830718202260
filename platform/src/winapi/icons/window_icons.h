#pragma once

#include "winapi/windows/window_record.h"

// Tells the window manager the window's big and small icons (_NET_WM_ICON).
void PublishWindowIcons(WindowRecord* window);
