#pragma once

// A private X server for one test process: Xvfb on a free display, optionally with a window
// manager, stopped by its process id when the object goes, or by the system when the process dies.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_x11 {

struct ServerOptions {
    int width = 1024;
    int height = 768;
    int depth = 24;
    bool windowManager = false;  // waited for until it manages windows
    bool sharedMemory = true;    // false: the server runs without the MIT-SHM extension
    // The screen kept in a file too (-fbdir), as a monitor would show it: FramebufferPath().
    bool framebufferFile = false;
    // The window manager's command line: openbox unless a test needs another manager's ways.
    std::vector<std::string> windowManagerCommand = {"openbox", "--sm-disable"};
    // It listens on TCP too, for a client that comes over a link (last: tests list the fields above
    // in order).
    bool listenTcp = false;
};

class XvfbServer {
public:
    // Starts the server, sets DISPLAY for this process, and waits until it accepts clients.
    // Null, with the reason in why, when it cannot be started.
    static std::unique_ptr<XvfbServer> Start(const ServerOptions& options, std::string& why);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& DisplayName() const { return m_display; }
    pid_t ServerPid() const { return m_server; }
    // Xvfb's screen file (xvfb_framebuffer.h); empty without framebufferFile.
    std::string FramebufferPath() const { return m_framebufferDir.empty() ? "" : m_framebufferDir + "/Xvfb_screen0"; }
    // Ends the server now (the program under test then loses its connection).
    void Kill();
    // What xrdb -load does, as a desktop session does at its start: the X resources, in the text
    // form xrdb reads ("Xft.dpi: 192\n"), become the root window's RESOURCE_MANAGER property.
    bool LoadResources(const std::string& resources) const;

private:
    XvfbServer() = default;
    std::string m_display;
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    std::string m_framebufferDir;
};

}  // namespace testing_x11
