#pragma once

// A private Wayland desktop for one test process: headless sway with XWayland, in a folder of its
// own (runtime folder, home, logs), optionally with a private session bus and the desktop portal
// on it. DISPLAY names its XWayland, so the platform and the probe run there as on Xvfb. Everything
// is stopped when the object goes, or by the system when the test process dies.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "x11_probe.h"

namespace testing_wayland {

// What reads the screen for a program that asks the portal.
enum class Portal {
    NoBus,    // no session bus at all
    BusOnly,  // a session bus on which nobody offers the portal
    // The portal with the wlroots back end (interface version 1: it asks nobody). It writes every
    // picture to one file in /tmp, so desktops with it take turns, across every test process on
    // the machine; the turn is waited for.
    Wlr,
    StandIn,      // the portal with a stand-in back end of version 2: it asks the permission dialog
    Unanswering,  // someone owns the portal's name and never answers
};

// What the stand-in permission dialog answers.
enum class Consent { Grant, GrantSlowly, Refuse, NeverAnswer };  // slowly: after two seconds

struct DesktopOptions {
    int width = 1024;  // of each output, in output pixels
    int height = 768;
    int scale = 1;    // the output scale
    int outputs = 1;  // laid out left to right
    Portal portal = Portal::NoBus;
    Consent consent = Consent::Grant;
};

class WaylandDesktop {
public:
    // Starts the desktop and sets DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR and (with a bus)
    // DBUS_SESSION_BUS_ADDRESS for this process, or unsets the bus address without one. Null,
    // with the reason in why, when it cannot be started.
    static std::unique_ptr<WaylandDesktop> Start(const DesktopOptions& options, std::string& why);
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    const std::string& DisplayName() const { return m_display; }
    const std::string& Folder() const { return m_folder; }
    // Where the stand-in back end puts its pictures.
    std::string PictureFolder() const { return m_folder + "/pictures"; }

    // What the outputs show (grim), in output pixels, the whole layout; empty when grim fails.
    testing_x11::Block Capture() const;
    bool SaveCapture(const std::string& path) const;

    // What the stand-in permission dialog and screenshot back end were asked, one line each.
    std::vector<std::string> StandInRecord() const;

private:
    WaylandDesktop() = default;
    bool StartSway(const DesktopOptions& options, std::string& why);
    bool StartPortal(const DesktopOptions& options, std::string& why);
    bool WaitForName(const std::string& name, pid_t owner) const;
    std::vector<std::pair<std::string, std::string>> PortalEnvironment() const;

    std::string m_folder;
    std::string m_runtime;
    std::string m_display;
    std::string m_wayland;
    std::string m_bus;
    std::vector<pid_t> m_children;  // stopped last first
    int m_wlrLock = -1;
};

}  // namespace testing_wayland
