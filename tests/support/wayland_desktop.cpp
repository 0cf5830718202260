/*
 * Brings up a whole Wayland desktop for a test (sway, GNOME or KDE Plasma) inside one temporary
 * folder, and takes it down again. Start makes the folders, then the session bus, the shell and
 * the portal, in that order, because the later ones connect to the earlier. The waits for the bus,
 * for bus names and for XWayland share one deadline, m_deadline, and failures are worded by
 * Stopped, which adds the time and the end of a log. Process ids collect in m_children as the
 * processes start, and the destructor ends them in reverse.
 */
#include "wayland_desktop.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "png_file.h"

namespace testing_wayland {

using testing_support::ChildOptions;
using testing_support::SpawnChild;

std::unique_ptr<WaylandDesktop> WaylandDesktop::Start(const DesktopOptions& options, std::string& why)
{
    char folder[] = "/tmp/quarrin-wayland-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        why = "cannot make a folder for the desktop";
        return nullptr;
    }
    std::unique_ptr<WaylandDesktop> desktop(new WaylandDesktop);
    desktop->m_started = Clock::now();
    // Set once for the whole start-up: time an early step uses is taken from the later ones, not
    // added to the total.
    desktop->m_deadline = desktop->m_started + kStartBound;
    desktop->m_shell = options.shell;
    desktop->m_folder = folder;
    desktop->m_runtime = desktop->m_folder + "/run";
    // Parents stand before their subfolders, since mkdir makes one level only. Mode 0700 is what
    // the XDG rules ask of a runtime folder.
    for (const char* sub : {"/run", "/home", "/home/Pictures", "/home/.config", "/tmp", "/portals", "/pictures"})
        if (mkdir((desktop->m_folder + sub).c_str(), 0700) != 0) {
            why = "cannot make the desktop's folders";
            return nullptr;
        }
    // What xdg-user-dirs writes at a user's first login; without it GNOME saves into the home.
    if (!WriteText(desktop->Home() + "/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n")) {
        why = "cannot write the user's folder settings";
        return nullptr;
    }
    const bool onSway = options.shell == Shell::Sway;
    // Refused before any process is started.
    if (!onSway && (options.portal == Portal::StandIn || options.portal == Portal::Unanswering)) {
        why = "the stand-in portals run on sway only";
        return nullptr;
    }
    // GNOME and KDE Plasma talk on the session bus from their start.
    if ((options.portal != Portal::NoBus || !onSway) && !desktop->StartSessionBus(why))
        return nullptr;
    // An address inherited from the user's session would otherwise still lead clients to a bus.
    if (options.portal == Portal::NoBus && onSway)
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    bool started = false;
    switch (options.shell) {
    case Shell::Sway: started = desktop->StartSway(options, why); break;
    case Shell::Gnome: started = desktop->StartGnome(options, why); break;
    case Shell::Kde: started = desktop->StartKde(options, why); break;
    }
    // A shell that failed leaves its own reason in why, as the portal is then not tried. Returning
    // null destroys the object, which stops whatever had already started.
    if (!started || !desktop->StartPortal(options, why))
        return nullptr;
    return desktop;
}

bool WaylandDesktop::StartSessionBus(std::string& why)
{
    // A bus of its own that starts nothing on demand: what is on it is what the test started.
    const std::string log = m_folder + "/dbus.log";
    const pid_t daemon = StartBus("session", m_runtime + "/bus", m_folder + "/bus.config", log, m_bus, m_deadline);
    // Recorded before the address is checked, so that the destructor stops the daemon on the
    // failure path too.
    if (daemon > 0)
        m_children.push_back(daemon);
    if (m_bus.empty()) {
        why = Stopped("dbus-daemon did not start (is the dbus package installed?)", log);
        return false;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.c_str(), 1);
    return true;
}

std::vector<std::pair<std::string, std::string>> WaylandDesktop::SessionEnvironment() const
{
    const std::string home = Home();
    // xdg-desktop-portal reads XDG_CURRENT_DESKTOP to choose its back ends, so the name must fit
    // the shell.
    const char* desktop = m_shell == Shell::Sway ? "sway" : m_shell == Shell::Gnome ? "GNOME" : "KDE";
    // The last four keep GNOME's libraries to themselves: settings stay in memory, files are
    // reached without gvfs, and the accessibility bridge stays off.
    std::vector<std::pair<std::string, std::string>> environment = {
        {"XDG_RUNTIME_DIR", m_runtime},
        {"DBUS_SESSION_BUS_ADDRESS", m_bus},
        {"HOME", home},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_STATE_HOME", home + "/.local/state"},
        {"XDG_CURRENT_DESKTOP", desktop},
        {"XDG_SESSION_TYPE", "wayland"},
        {"GSETTINGS_BACKEND", "memory"},
        {"GIO_USE_VFS", "local"},
        {"NO_AT_BRIDGE", "1"},
        {"GTK_A11Y", "none"},
    };
    // UseXWayland sets TMPDIR for the test process under the same condition; the two must agree,
    // or the test and the desktop would use different temporary folders.
    if (m_shell != Shell::Sway)
        environment.emplace_back("TMPDIR", TemporaryFolder());
    return environment;
}

std::vector<std::pair<std::string, std::string>> WaylandDesktop::PortalEnvironment() const
{
    auto environment = SessionEnvironment();
    environment.emplace_back("WAYLAND_DISPLAY", m_wayland);
    // Empty, so that a portal program does not turn to an X server instead of the Wayland
    // compositor.
    environment.emplace_back("DISPLAY", "");
    // xdg-desktop-portal looks here for its back ends' descriptions instead of in the system's
    // folder, so the installed ones do not count.
    environment.emplace_back("XDG_DESKTOP_PORTAL_DIR", m_folder + "/portals");
    return environment;
}

// Points this test process itself at the desktop, through its environment, and then waits until
// the X server accepts a client. The variables stay set even when that fails.
bool WaylandDesktop::UseXWayland(pid_t desktop, std::string& why)
{
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    setenv("WAYLAND_DISPLAY", m_wayland.c_str(), 1);
    setenv("DISPLAY", m_display.c_str(), 1);
    // A file left over from the user's session would hold credentials for another server, so the
    // variable is removed when this desktop has none.
    if (m_xauthority.empty())
        unsetenv("XAUTHORITY");
    else
        setenv("XAUTHORITY", m_xauthority.c_str(), 1);
    if (m_shell != Shell::Sway)
        setenv("TMPDIR", TemporaryFolder().c_str(), 1);
    // Asked as XOpenDisplay would ask, but for a second at a time: the socket takes connections
    // from the start, but the server answers none until its compositor lets it, and a compositor
    // that hangs meanwhile never does.
    std::string refusal;
    const bool xReady = PollUntil(
        [&] {
            EndStuckForks();
            // One second from now or the deadline, whichever comes first: with 0.4 s left, the
            // attempt gets 0.4 s. Short attempts let EndStuckForks run again between them.
            const auto attempt = std::min(m_deadline, Clock::now() + std::chrono::seconds(1));
            return AskXServer(m_display, attempt, refusal) == XAnswer::Accepted;
        },
        desktop, m_deadline);
    if (!xReady)
        why = Stopped("the desktop's XWayland (" + m_display + ") did not accept a client" +
                          (refusal.empty() ? "" : " (it said: " + refusal + ")"),
                      m_compositorLog);
    return xReady;
}

// Succeeds when the name has an owner, whichever process that is; owner only goes to PollUntil as
// the process to watch. Without a bus connection it fails at once.
bool WaylandDesktop::WaitForName(const std::string& name, pid_t owner)
{
    const BusConnection bus = OpenBus(m_bus);
    return bus != nullptr && PollUntil(
                                 [&] {
                                     EndStuckForks();
                                     BoundCalls(bus.get(), m_deadline);
                                     return NameHasOwner(bus.get(), name);
                                 },
                                 owner, m_deadline);
}

// Builds the text for why: what failed, when, how many forks had to be ended, and the end of the
// log. It reads the log at once, so the text outlives the folder.
std::string WaylandDesktop::Stopped(const std::string& what, const std::string& log) const
{
    const double seconds = std::chrono::duration<double>(Clock::now() - m_started).count();
    char at[64];
    // 12.34 s after the start this reads "12.3 s into the start-up"; a text too long for the
    // buffer would be cut, not overrun it.
    std::snprintf(at, sizeof at, "%.1f s into the start-up, which may take %lld s", seconds,
                  static_cast<long long>(kStartBound.count()));
    const std::string forks = m_forksEnded == 0 ? ""
                                                : "; " + std::to_string(m_forksEnded) +
                                                      " of gnome-shell's forks were stuck before their exec and ended";
    return what + ", " + at + forks + "; the end of " + log + ":" + LogTail(log);
}

// Starts a program in the portal environment plus extra, and waits for its bus name if one is
// given. arguments must hold at least the program, which the failure text quotes; log is a bare
// name, so "portal" becomes portal.log in the desktop's folder.
bool WaylandDesktop::StartDaemon(const std::vector<std::string>& arguments, const std::string& log,
                                 const std::string& name, const std::vector<std::pair<std::string, std::string>>& extra,
                                 std::string& why)
{
    ChildOptions options;
    options.environment = PortalEnvironment();
    options.environment.insert(options.environment.end(), extra.begin(), extra.end());
    options.log = m_folder + "/" + log + ".log";
    const pid_t pid = SpawnChild(arguments, options);
    // Recorded before the wait, so that a daemon that never takes its name is still stopped by the
    // destructor.
    if (pid > 0)
        m_children.push_back(pid);
    // With an empty name a successful spawn is enough, and nothing is known yet about whether the
    // program is ready.
    if (pid > 0 && (name.empty() || WaitForName(name, pid)))
        return true;
    why = Stopped(arguments[0] + (name.empty() ? " did not start" : " did not take its name " + name + " on the bus"),
                  options.log);
    return false;
}

bool WaylandDesktop::StartPortal(const DesktopOptions& options, std::string& why)
{
    // Nothing is to be started for these two, which counts as success.
    if (options.portal == Portal::NoBus || options.portal == Portal::BusOnly)
        return true;
    switch (m_shell) {
    case Shell::Sway: return StartSwayPortal(options, why);
    case Shell::Gnome: return StartGnomePortal(why);
    case Shell::Kde: return StartKdePortal(why);
    }
    return false;
}

bool WaylandDesktop::OfferScreenshots(std::string& why) const
{
    // Offered only when the back ends were found.
    const BusConnection bus = OpenBus(m_bus);
    // Stays 0 when the bus cannot be opened or the property cannot be read, so the one test below
    // covers those failures as well as a missing interface; a real version starts at 1.
    unsigned version = 0;
    if (bus != nullptr)
        BoundCalls(bus.get(), m_deadline);
    if (bus != nullptr)
        sd_bus_get_property_trivial(bus.get(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                    "org.freedesktop.portal.Screenshot", "version", nullptr, 'u', &version);
    if (version == 0)
        why = Stopped("the portal offers no Screenshot interface", m_folder + "/portal.log");
    return version != 0;
}

// Writes the answer straight into the permission store, so the portal finds it there instead of
// asking the user. False means the store could not be reached or refused the call.
bool WaylandDesktop::SetScreenshotPermission(ScreenshotPermission permission) const
{
    const BusConnection bus = OpenBus(m_bus);
    if (bus == nullptr)
        return false;
    const char* store = "org.freedesktop.impl.portal.PermissionStore";
    const char* path = "/org/freedesktop/impl/portal/PermissionStore";
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = 0;
    // The entry for programs outside a sandbox, whose app id is empty.
    if (permission == ScreenshotPermission::Unset) {
        r = sd_bus_call_method(bus.get(), store, path, store, "DeletePermission", &error, nullptr, "sss", "screenshot",
                               "screenshot", "");
        // None to delete is what was asked for.
        if (r < 0 && sd_bus_error_has_name(&error, "org.freedesktop.portal.Error.NotFound"))
            r = 0;
    } else {
        // The arguments after the signature are the table, whether to create it (1), the entry's
        // id, the app id, and an array of strings given as its length, 1, and its one element.
        r = sd_bus_call_method(bus.get(), store, path, store, "SetPermission", &error, nullptr, "sbssas", "screenshot",
                               1, "screenshot", "", 1, permission == ScreenshotPermission::Yes ? "yes" : "no");
    }
    // A failed call fills error with strings it owns, so it is freed on both branches, and only
    // after its name has been compared.
    sd_bus_error_free(&error);
    return r >= 0;
}

WaylandDesktop::~WaylandDesktop()
{
    m_shellReader.reset();
    // gnome-shell and KWin end their XWayland and remove its sockets and lock files in /tmp when
    // asked to end; killed, they leave them. On a loaded machine that takes longer than a daemon.
    for (auto child = m_children.rbegin(); child != m_children.rend(); ++child) {
        if (*child != m_compositor) {
            testing_support::StopChild(*child);
            continue;
        }
        // gnome-shell forks as its XWayland ends, too (see EndStuckForks).
        kill(m_compositor, SIGTERM);
        // Stuck forks are ended on each round, or they could hold up the shell's own end. After 15
        // seconds the wait is given up and StopChild takes over.
        const bool ended = Poll(
            [this] {
                EndStuckForks();
                return testing_support::ChildEnded(m_compositor);
            },
            -1, std::chrono::seconds(15));
        if (ended)
            *child = -1;
        else
            testing_support::StopChild(*child);
        m_compositor = -1;
    }
    if (m_wlrLock >= 0)
        close(m_wlrLock);
    // A grandchild that has not yet gone (XWayland) may still write into the folder.
    Poll(
        [this] {
            // A file written during the removal can make it fail because a folder is not empty;
            // the next round then tries again. The error code form keeps an exception from leaving
            // the destructor.
            std::error_code error;
            std::filesystem::remove_all(m_folder, error);
            return !error;
        },
        -1, std::chrono::seconds(5));
}

testing_x11::Block WaylandDesktop::Capture() const
{
    switch (m_shell) {
    case Shell::Sway: return CaptureWithGrim();
    case Shell::Gnome: return CaptureWithGnomeShell();
    case Shell::Kde: return CaptureWithKWin();
    }
    return {};
}

// Reads a picture a screenshot tool left behind and uses it up. An unreadable picture gives a
// block whose size was never filled in, which SaveCapture tells by its width.
testing_x11::Block WaylandDesktop::TakeScreenshotFile(const std::string& path)
{
    testing_x11::Block block;
    testing_support::PngPixels picture = testing_support::ReadPng(path);
    // Removed even when it could not be read, so that a later capture does not find an old picture
    // under the same name.
    unlink(path.c_str());
    if (!picture.read)
        return block;
    // Clears the top byte, the alpha: 0xff102030 becomes 0x00102030, so pixels can be compared by
    // colour alone.
    for (std::uint32_t& pixel : picture.pixels)
        pixel &= 0x00ffffffu;
    block.width = picture.width;
    block.height = picture.height;
    block.pixels = std::move(picture.pixels);
    return block;
}

bool WaylandDesktop::SaveCapture(const std::string& path) const
{
    const testing_x11::Block block = Capture();
    // A width of zero means the capture failed, and no file is written then.
    return block.width > 0 && testing_x11::SavePng(path, block);
}

// Reads the file afresh on each call, so a later call sees lines added since. A file that does not
// exist gives an empty list, the same as one with nothing in it.
std::vector<std::string> WaylandDesktop::StandInRecord() const
{
    std::vector<std::string> lines;
    std::ifstream file(m_folder + "/stand-in.record");
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace testing_wayland
