#pragma once

// Registered window classes. The predefined classes (the push button and the dialog) register
// themselves the first time any class is looked up.

#include <string>

#include "win/window.h"

struct WindowClass {
    std::string name;
    WNDPROC procedure = nullptr;
    HBRUSH background = nullptr;
    HINSTANCE instance = nullptr;
};

// The class of that name (compared without regard to case), or null.
const WindowClass* FindWindowClass(LPCSTR name);

// The dialog manager's own class; dialogs are windows of it.
inline constexpr char kDialogClassName[] = "#32770";
