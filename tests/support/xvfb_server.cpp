/*
 * Runs Xvfb, and a window manager if wanted, as child processes whose lifetime is tied to one
 * object. Start launches the server, learns its display number through a pipe, puts it in DISPLAY,
 * and only then launches the manager, whose default command line names no display. When a step
 * fails, Start returns null and the half-built object's destructor stops what was started and
 * removes the screen file's folder. DISPLAY belongs to the whole process, so a later Start
 * redirects it.
 */
#include "xvfb_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "child_process.h"

namespace testing_x11 {

namespace {

// A window manager is ready once it manages a window: until then a window mapped may never be
// shown. openbox's client list appears earlier than that under load, so a window of ours is
// mapped and waited for until the manager has framed it.
bool WaitForWindowManager(const std::string& display)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
        return false;
    const Window root = DefaultRootWindow(connection);
    const Atom wmState = XInternAtom(connection, "WM_STATE", False);
    bool ready = false;
    // Up to 50 windows, each looked at 20 times 10 ms apart, give the manager about 10 seconds. A
    // fresh window each round matters because one mapped before the manager was there may never be
    // taken up.
    for (int attempt = 0; attempt < 50 && !ready; ++attempt) {
        const Window trial = XCreateSimpleWindow(connection, root, 0, 0, 8, 8, 0, 0, 0);
        XMapWindow(connection, trial);
        for (int i = 0; i < 20 && !ready; ++i) {
            XSync(connection, False);
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;
            // A missing property is still Success, with type 0, so the type is what tells that
            // WM_STATE has been set. Its value is not looked at.
            if (XGetWindowProperty(connection, trial, wmState, 0, 2, False, AnyPropertyType, &type, &format, &items,
                                   &remaining, &data) == Success &&
                type != 0)
                ready = true;
            if (data != nullptr)
                XFree(data);
            if (!ready)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Destroyed after the successful round too, so no trial window is left on the screen the
        // test will use.
        XDestroyWindow(connection, trial);
        XSync(connection, False);
    }
    XCloseDisplay(connection);
    return ready;
}

}  // namespace

std::unique_ptr<XvfbServer> XvfbServer::Start(const ServerOptions& options, std::string& why)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        why = "cannot make a pipe";
        return nullptr;
    }
    const std::string screen =
        std::to_string(options.width) + "x" + std::to_string(options.height) + "x" + std::to_string(options.depth);
    std::unique_ptr<XvfbServer> server(new XvfbServer);
    // With -displayfd Xvfb picks a free display itself, so servers running side by side do not
    // collide. With -noreset it keeps its state when the last client leaves; otherwise closing the
    // connection in LoadResources could wipe the property just set.
    std::vector<std::string> arguments = {"Xvfb",    "-displayfd", std::to_string(pipeFds[1]),
                                          "-screen", "0",          screen,
                                          "-dpi",    "96",         options.listenTcp ? "-listen" : "-nolisten",
                                          "tcp",     "-noreset"};
    // QUARRIN_TEST_XVFB_NO_SHM takes MIT-SHM from every server, as a client across ssh -X goes
    // without it: CI runs the graphical tests once so, to take the platform's plain-request path.
    const char* noShm = std::getenv("QUARRIN_TEST_XVFB_NO_SHM");
    // Unset, empty and "0" leave the extension in; any other value removes it, even when the
    // options ask for shared memory.
    const bool shmRemoved = noShm != nullptr && *noShm != '\0' && std::string{noShm} != "0";
    if (!options.sharedMemory || shmRemoved) {
        arguments.push_back("-extension");
        arguments.push_back("MIT-SHM");
    }
    if (options.framebufferFile) {
        // An array, not a literal pointer, because mkdtemp writes the name it chose over the X's.
        char folder[] = "/tmp/quarrin-xvfb-fb-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            close(pipeFds[0]);
            close(pipeFds[1]);
            why = "cannot make a folder for the screen file";
            return nullptr;
        }
        // From here on the destructor removes the folder, whichever way Start ends.
        server->m_framebufferDir = folder;
        arguments.insert(arguments.end(), {"-fbdir", server->m_framebufferDir});
    }
    testing_support::ChildOptions serverOptions;
    serverOptions.keepFd = pipeFds[1];
    server->m_server = testing_support::SpawnChild(arguments, serverOptions);
    // The child has its own copy. Were this one left open, the pipe would never reach its end if
    // Xvfb died before writing.
    close(pipeFds[1]);
    if (server->m_server < 0) {
        close(pipeFds[0]);
        why = "cannot start Xvfb";
        return nullptr;
    }
    // Xvfb writes the display number it took, then a newline, once it accepts clients.
    const std::string number = testing_support::ReadReadyLine(
        pipeFds[0], server->m_server, std::chrono::steady_clock::now() + std::chrono::seconds(10));
    close(pipeFds[0]);
    if (number.empty()) {
        why = "Xvfb did not start (is the xvfb package installed?)";
        return nullptr;
    }
    server->m_display = ":" + number;
    setenv("DISPLAY", server->m_display.c_str(), 1);

    if (options.windowManager) {
        // The command must have at least one word: the first also names the manager in the error
        // text.
        const std::string& manager = options.windowManagerCommand.front();
        server->m_windowManager = testing_support::SpawnChild(options.windowManagerCommand, {});
        if (server->m_windowManager < 0 || !WaitForWindowManager(server->m_display)) {
            why = manager + " did not start (is the " + manager + " package installed?)";
            return nullptr;
        }
    }
    return server;
}

// Replaces whatever resources were set before; it does not add to them. Xlib fetches this property
// when a connection opens, so call it before the program under test connects.
bool XvfbServer::LoadResources(const std::string& resources) const
{
    Display* connection = XOpenDisplay(m_display.c_str());
    if (connection == nullptr)
        return false;
    XChangeProperty(connection, RootWindow(connection, 0), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}

void XvfbServer::Kill()
{
    // The manager is stopped first, while its server still runs. The id is still -1 if none was
    // started.
    testing_support::StopChild(m_windowManager);
    testing_support::StopChild(m_server);
}

XvfbServer::~XvfbServer()
{
    Kill();
    // The server has been stopped by now, so it no longer draws into the file. The file must go
    // first, since rmdir removes only an empty folder.
    if (!m_framebufferDir.empty()) {
        unlink(FramebufferPath().c_str());
        rmdir(m_framebufferDir.c_str());
    }
}

}  // namespace testing_x11
