// The process entry point: the start-up values the framework expects, handed to its WinMain.

#include <cstdlib>
#include <string>

#include "afx/win_app.h"
#include "win/resources.h"
#include "win/window.h"
#include "winapi/dialogs/dialog_manager.h"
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
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, tail.data(), SW_SHOWDEFAULT);
    // The application does not look at whether its dialog came up; a dialog that could not be
    // made has said why, and the exit status says that the program failed.
    return result == 0 && ADialogCouldNotBeMade() ? EXIT_FAILURE : result;
}
