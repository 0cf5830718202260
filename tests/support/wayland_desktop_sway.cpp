// Headless sway, its portal (the wlroots back end, or the stand-ins) and grim, which reads what
// its outputs show.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "wayland_desktop.h"

namespace testing_wayland {

namespace {

using testing_support::ChildOptions;

// The path comes from the build as a macro. The program's first argument picks its part:
// "unanswering" for the whole portal, "backend" for a back end behind the real one.
const char* kStandIn = QUARRIN_PORTAL_STAND_IN;

}  // namespace

// Writes the configuration, starts sway and waits for the one line that names its two displays,
// then hands over to UseXWayland. On failure why says which step went wrong.
bool WaylandDesktop::StartSway(const DesktopOptions& options, std::string& why)
{
    std::ostringstream config;
    config << "xwayland force\n";
    // The outputs stand in one row. Positions count scaled units while resolutions count pixels,
    // so with width 1920 and scale 2 the second output starts at 1 * 1920 / 2 = 960, right where
    // the first one ends.
    for (int i = 0; i < options.outputs; ++i)
        config << "output HEADLESS-" << i + 1 << " resolution " << options.width << "x" << options.height
               << " position " << i * options.width / options.scale << " 0 scale " << options.scale << "\n";
    // sway tells its own children where its XWayland is; this one tells the test.
    config << "exec sh -c 'echo \"$DISPLAY $WAYLAND_DISPLAY\" >&9'\n";
    const std::string configPath = m_folder + "/sway.config";
    if (!WriteText(configPath, config.str())) {
        why = "cannot write sway's configuration";
        return false;
    }

    ChildOptions child;
    // The headless back end and the pixman renderer need neither a screen nor a GPU, and sway
    // starts without input devices. WLR_HEADLESS_OUTPUTS must agree with the loop above, which
    // configures HEADLESS-1 up to that same count.
    child.environment = {{"XDG_RUNTIME_DIR", m_runtime},   {"HOME", Home()},
                         {"WLR_BACKENDS", "headless"},     {"WLR_RENDERER", "pixman"},
                         {"WLR_LIBINPUT_NO_DEVICES", "1"}, {"WLR_HEADLESS_OUTPUTS", std::to_string(options.outputs)},
                         {"WAYLAND_DISPLAY", ""},          {"DISPLAY", ""},
                         {"DBUS_SESSION_BUS_ADDRESS", ""}};
    child.log = m_compositorLog = m_folder + "/sway.log";
    // sway refuses to run as root.
    child.unprivileged = geteuid() == 0;
    std::string line;
    // The 9 is the descriptor that the exec line of the configuration writes to, so the two must
    // change together.
    const pid_t sway = SpawnForLine({"sway", "--config", configPath}, child, 9, line, m_deadline);
    if (sway < 0) {
        why = "cannot start sway";
        return false;
    }
    // Recorded before the line is looked at, so a sway that runs but reports nothing is still
    // among the children.
    m_children.push_back(sway);
    m_compositor = sway;
    // A line such as ":1 wayland-1" splits into ":1" and "wayland-1". No space means that no such
    // line came, and a leading space means that DISPLAY was empty; both count as a failed start.
    const std::size_t space = line.find(' ');
    if (space == std::string::npos || space == 0) {
        why = Stopped("sway did not start (are the sway and xwayland packages installed?)", child.log);
        return false;
    }
    m_display = line.substr(0, space);
    m_wayland = line.substr(space + 1);
    return UseXWayland(sway, why);
}

bool WaylandDesktop::StartSwayPortal(const DesktopOptions& options, std::string& why)
{
    if (options.portal == Portal::Unanswering)
        return StartDaemon({kStandIn, "unanswering", "--record", m_folder + "/stand-in.record"}, "stand-in",
                           "org.freedesktop.portal.Desktop", {}, why);

    // The portal offers screenshots only beside a permission dialog back end; the stand-in's is
    // always there, its screenshots only when the test asks for them.
    const bool standInPictures = options.portal == Portal::StandIn;
    const char* consent = options.consent == Consent::Grant         ? "grant"
                          : options.consent == Consent::GrantSlowly ? "slow"
                          : options.consent == Consent::Refuse      ? "refuse"
                                                                    : "never";
    std::string interfaces = "org.freedesktop.impl.portal.Access;";
    if (standInPictures)
        interfaces += "org.freedesktop.impl.portal.Screenshot;";
    if (!WriteText(m_folder + "/portals/quarrin.portal",
                   "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.quarrin\n"
                   "Interfaces=" +
                       interfaces + "\nUseIn=sway;\n")) {
        why = "cannot describe the stand-in back end";
        return false;
    }
    std::vector<std::string> standIn = {kStandIn, "backend",  "--consent",
                                        consent,  "--record", m_folder + "/stand-in.record"};
    if (standInPictures) {
        standIn.push_back("--screenshots");
        standIn.push_back(PictureFolder());
    }
    if (!StartDaemon({"/usr/libexec/xdg-permission-store", "--replace"}, "permission-store",
                     "org.freedesktop.impl.portal.PermissionStore", {}, why) ||
        !StartDaemon(standIn, "stand-in", "org.freedesktop.impl.portal.desktop.quarrin", {}, why))
        return false;
    if (!standInPictures) {
        // The lock file is shared by all test processes on the machine, so one desktop at a time
        // runs the wlroots back end. The lock lasts while the descriptor is open, hence the
        // member; O_CLOEXEC keeps started programs from inheriting it and holding the lock on.
        m_wlrLock = open("/tmp/quarrin-wlr-portal.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // A blocking flock could wait past the deadline, so the lock is tried without blocking
        // again and again.
        const bool turn =
            m_wlrLock >= 0 && PollUntil([this] { return flock(m_wlrLock, LOCK_EX | LOCK_NB) == 0; }, -1, m_deadline);
        if (!turn) {
            why = "another desktop with the wlroots portal back end did not end in time";
            return false;
        }
        // With an error code a missing file becomes a readable reason instead of an exception.
        std::error_code error;
        std::filesystem::copy_file("/usr/share/xdg-desktop-portal/portals/wlr.portal", m_folder + "/portals/wlr.portal",
                                   error);
        if (error) {
            why = "the wlroots portal back end is not installed (xdg-desktop-portal-wlr)";
            return false;
        }
        // The wlroots back end ends at start without a PipeWire daemon to talk to.
        if (!StartDaemon({"pipewire"}, "pipewire", {}, {}, why) ||
            !PollUntil([this] { return SocketAccepts(m_runtime + "/pipewire-0"); }, m_children.back(), m_deadline)) {
            why = Stopped("pipewire did not start", m_folder + "/pipewire.log");
            return false;
        }
        if (!StartDaemon({"/usr/libexec/xdg-desktop-portal-wlr"}, "portal-wlr",
                         "org.freedesktop.impl.portal.desktop.wlr", {}, why))
            return false;
    }
    return StartDaemon({"/usr/libexec/xdg-desktop-portal", "--replace"}, "portal", "org.freedesktop.portal.Desktop", {},
                       why) &&
           OfferScreenshots(why);
}

// Lets grim write a PNG into the desktop's folder and reads that back. The block stays empty if
// grim cannot be started or does not end in time.
testing_x11::Block WaylandDesktop::CaptureWithGrim() const
{
    testing_x11::Block block;
    const std::string path = m_folder + "/capture.png";
    ChildOptions child;
    child.log = m_folder + "/grim.log";
    pid_t grim = testing_support::SpawnChild({"grim", path}, child);
    if (grim < 0 || !Poll([grim] { return testing_support::ChildEnded(grim); }, -1)) {
        testing_support::StopChild(grim);
        return block;
    }
    return TakeScreenshotFile(path);
}

}  // namespace testing_wayland
