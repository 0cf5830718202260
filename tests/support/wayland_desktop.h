#pragma once

// A private Wayland desktop for one test process, in a folder of its own (runtime folder, home,
// logs): headless sway, GNOME (gnome-shell) or KDE Plasma (kwin_wayland), each with its XWayland,
// optionally with a private session bus and the desktop portal on it. DISPLAY names its XWayland,
// so the platform and the probe run there as on Xvfb. Everything is stopped by process id when
// the object goes, or by the system when the test process dies.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop_processes.h"
#include "x11_probe.h"

namespace testing_wayland {

enum class Shell {
    Sway,   // wlroots: tests can swap in stand-ins for its portal's back ends
    Gnome,  // gnome-shell with mutter, headless
    Kde,    // kwin_wayland, KDE Plasma's compositor, on its virtual back end
};

// What reads the screen for a program that asks the portal.
enum class Portal {
    NoBus,    // no session bus at all
    BusOnly,  // a session bus on which nobody offers the portal
    // The portal with the desktop's own back ends: on sway the wlroots one (interface version 1:
    // it asks nobody; it writes every picture to one file in /tmp, so desktops with it take turns,
    // across every test process on the machine, and the turn is waited for); on GNOME the gnome
    // one with gtk's for the permission dialog; on KDE Plasma the kde one.
    Native,
    // On sway only: the portal with a stand-in back end of version 2: it asks the permission dialog.
    StandIn,
    Unanswering,  // on sway only: someone owns the portal's name and never answers
};

// What the stand-in permission dialog answers.
enum class Consent { Grant, GrantSlowly, Refuse, NeverAnswer };  // slowly: after two seconds

struct DesktopOptions {
    Shell shell = Shell::Sway;
    int width = 1024;  // of each output, in output pixels
    int height = 768;
    int scale = 1;    // the output scale (sway only)
    int outputs = 1;  // laid out left to right
    Portal portal = Portal::NoBus;
    Consent consent = Consent::Grant;
};

// The permission store's answer for screenshots by programs outside a sandbox.
enum class ScreenshotPermission { Yes, No, Unset };

class WaylandDesktop {
public:
    // Starts the desktop and sets DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR and (with a bus)
    // DBUS_SESSION_BUS_ADDRESS for this process, or unsets the bus address without one; GNOME and
    // KDE Plasma always have a bus. Null, with the reason in why, when it cannot be started.
    static std::unique_ptr<WaylandDesktop> Start(const DesktopOptions& options, std::string& why);
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    const std::string& DisplayName() const { return m_display; }
    const std::string& Folder() const { return m_folder; }
    // Where the stand-in back end puts its pictures.
    std::string PictureFolder() const { return m_folder + "/pictures"; }
    // The home of the desktop's user.
    std::string Home() const { return m_folder + "/home"; }
    // The temporary folder (TMPDIR) of GNOME's and KDE Plasma's processes and of this one.
    std::string TemporaryFolder() const { return m_folder + "/tmp"; }

    // What the outputs show, read through the desktop's own screenshot interface (grim on sway,
    // the shell's on GNOME, KWin's on KDE Plasma), in output pixels, the whole layout, byte 3
    // cleared; empty when it cannot be read.
    testing_x11::Block Capture() const;
    bool SaveCapture(const std::string& path) const;

    // Sets the answer the portal finds in the permission store; false when the store did not
    // take it. Only GNOME's back end consults the store.
    bool SetScreenshotPermission(ScreenshotPermission permission) const;

    // What the stand-in permission dialog and screenshot back end were asked, one line each.
    std::vector<std::string> StandInRecord() const;

private:
    WaylandDesktop() = default;
    bool StartSessionBus(std::string& why);
    bool StartSway(const DesktopOptions& options, std::string& why);
    bool StartGnome(const DesktopOptions& options, std::string& why);
    bool StartKde(const DesktopOptions& options, std::string& why);
    bool StartPortal(const DesktopOptions& options, std::string& why);
    bool StartSwayPortal(const DesktopOptions& options, std::string& why);
    bool StartGnomePortal(std::string& why);
    bool StartKdePortal(std::string& why);
    // Starts a daemon with the portal's environment and waits until it owns name (when not empty).
    // All the waits of the start-up end at m_deadline.
    bool StartDaemon(const std::vector<std::string>& arguments, const std::string& log, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& extra, std::string& why);
    bool WaitForName(const std::string& name, pid_t owner);
    // Why the start-up stopped: what did not happen, when, and the end of the log that may say why.
    std::string Stopped(const std::string& what, const std::string& log) const;
    bool OfferScreenshots(std::string& why) const;
    // Once the desktop has told where its XWayland is: makes it this process's and waits until
    // it accepts clients.
    bool UseXWayland(pid_t desktop, std::string& why);
    // gnome-shell starts ibus-daemon as it starts and as its XWayland starts and ends, forking
    // with a child set-up written in JavaScript, which the forked child runs before it execs. A
    // fork copies only the forking thread: when another of the shell's threads holds one of
    // GObject's type locks at that moment, the child waits for it for good, and so does the
    // shell, which waits until its child has exec'd: its XWayland answers no client and its name
    // never comes (now and then under load: 2 starts in 149 on two busy cores). Ends each fork of
    // the shell that still runs the shell's own program kForkBound after it was first seen: the
    // shell then goes on as though ibus-daemon had started and ended (nothing here needs an input
    // method). Does nothing on other desktops. Called by every wait on the desktop while it
    // starts and ends.
    void EndStuckForks();
    static constexpr std::chrono::seconds kForkBound{3};  // from fork to exec is milliseconds
    std::vector<std::pair<std::string, std::string>> PortalEnvironment() const;
    std::vector<std::pair<std::string, std::string>> SessionEnvironment() const;

    testing_x11::Block CaptureWithGrim() const;
    // The pixels of a screenshot the desktop wrote as a PNG file (none where it is not one), its
    // alpha dropped as the monitor drops it; the file is removed.
    static testing_x11::Block TakeScreenshotFile(const std::string& path);
    testing_x11::Block CaptureWithGnomeShell() const;
    testing_x11::Block CaptureWithKWin() const;

    Shell m_shell = Shell::Sway;
    Clock::time_point m_started;
    Clock::time_point m_deadline;  // of the whole start-up
    std::string m_folder;
    std::string m_runtime;
    std::string m_display;
    std::string m_xauthority;
    std::string m_wayland;
    std::string m_bus;
    std::string m_systemBus;
    std::vector<pid_t> m_children;  // stopped last first
    pid_t m_compositor = -1;        // sway, gnome-shell or kwin_wayland, among the children
    std::string m_compositorLog;
    std::map<pid_t, Clock::time_point> m_forksSeen;  // the shell's forks that have not exec'd yet
    Clock::time_point m_forksLooked;
    int m_forksEnded = 0;
    int m_wlrLock = -1;
    // GNOME's shell takes screenshot calls only from a few names; this connection owns one.
    mutable BusConnection m_shellReader;
};

}  // namespace testing_wayland
