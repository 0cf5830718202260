#pragma once

#include "win/types.h"
#include "win/window_styles.h"

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONERROR = 0x00000010;

// Shows a modal box with the text, an OK button and, for MB_ICONERROR, the error icon, owned by
// owner (which takes no input meanwhile), and returns IDOK once it is dismissed: by OK, Enter,
// Space, Escape or the close box. A null caption means "Error". 0 when the box cannot be shown.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
