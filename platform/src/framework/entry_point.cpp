// The process entry point: the start-up values the framework expects, handed to its WinMain.

#include <string>

#include "afx/win_app.h"
#include "win/resources.h"
#include "win/window.h"
#include "x11/connection/x11_connection.h"

// The framework's WinMain: everything goes on to AfxWinMain unchanged.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    return AfxWinMain(instance, previous, commandLine, showCommand);
}

int main(int argc, char** argv)
{
    // The command-line tail: the arguments after the program's name, as one line. The program
    // reads none of it.
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    // With no display there is nothing to show: that ends the program here, with its message.
    x11::Open();
    return WinMain(GetModuleHandleA(nullptr), nullptr, tail.data(), SW_SHOWDEFAULT);
}
