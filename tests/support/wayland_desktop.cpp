#include "wayland_desktop.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "child_process.h"
#include "png_file.h"

namespace testing_wayland {

namespace {

using testing_support::ChildOptions;
using testing_support::SpawnChild;
using Clock = std::chrono::steady_clock;

constexpr auto kStartBound = std::chrono::seconds(30);  // a loaded machine starts slowly

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

// One line that a child writes on a pipe once it is ready, or empty when it does not within the
// bound or ends first.
std::string ReadLine(int fd, pid_t writer)
{
    std::string line;
    const auto deadline = Clock::now() + kStartBound;
    while (Clock::now() < deadline) {
        pollfd waitFor{fd, POLLIN, 0};
        const int ready = poll(&waitFor, 1, 100);
        if (ready < 0)
            break;
        if (ready == 0) {
            if (testing_support::ChildEnded(writer))
                break;
            continue;
        }
        char c = 0;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return {};
}

// Starts a child that writes one line once it is ready on the descriptor it is given as fd, and
// reads that line into line (empty when it does not come). The child's process id, or -1 when the
// pipe cannot be made or the child does not start.
pid_t SpawnForLine(const std::vector<std::string>& arguments, ChildOptions child, int fd, std::string& line)
{
    line.clear();
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    child.keepFd = pipeFds[1];
    child.keepFdAs = fd;
    const pid_t pid = SpawnChild(arguments, child);
    close(pipeFds[1]);
    if (pid > 0)
        line = ReadLine(pipeFds[0], pid);
    close(pipeFds[0]);
    return pid;
}

bool Poll(const std::function<bool()>& condition, pid_t child)
{
    const auto deadline = Clock::now() + kStartBound;
    while (Clock::now() < deadline) {
        if (condition())
            return true;
        if (child > 0 && testing_support::ChildEnded(child))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool SocketAccepts(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        close(fd);
        return false;
    }
    path.copy(address.sun_path, path.size());
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

sd_bus* OpenBus(const std::string& address)
{
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0)
        return nullptr;
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

bool NameHasOwner(sd_bus* bus, const std::string& name)
{
    sd_bus_message* reply = nullptr;
    int owned = 0;
    const int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "NameHasOwner", nullptr, &reply, "s", name.c_str());
    const bool ok = r >= 0 && sd_bus_message_read(reply, "b", &owned) >= 0;
    sd_bus_message_unref(reply);
    return ok && owned != 0;
}

const char* kStandIn = QUARRIN_PORTAL_STAND_IN;

}  // namespace

std::unique_ptr<WaylandDesktop> WaylandDesktop::Start(const DesktopOptions& options, std::string& why)
{
    char folder[] = "/tmp/quarrin-wayland-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        why = "cannot make a folder for the desktop";
        return nullptr;
    }
    std::unique_ptr<WaylandDesktop> desktop(new WaylandDesktop);
    desktop->m_folder = folder;
    desktop->m_runtime = desktop->m_folder + "/run";
    for (const char* sub : {"/run", "/home", "/portals", "/pictures"})
        if (mkdir((desktop->m_folder + sub).c_str(), 0700) != 0) {
            why = "cannot make the desktop's folders";
            return nullptr;
        }
    if (!desktop->StartSway(options, why) || !desktop->StartPortal(options, why))
        return nullptr;
    return desktop;
}

bool WaylandDesktop::StartSway(const DesktopOptions& options, std::string& why)
{
    std::ostringstream config;
    config << "xwayland force\n";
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
    child.environment = {{"XDG_RUNTIME_DIR", m_runtime},   {"HOME", m_folder + "/home"},
                         {"WLR_BACKENDS", "headless"},     {"WLR_RENDERER", "pixman"},
                         {"WLR_LIBINPUT_NO_DEVICES", "1"}, {"WLR_HEADLESS_OUTPUTS", std::to_string(options.outputs)},
                         {"WAYLAND_DISPLAY", ""},          {"DISPLAY", ""},
                         {"DBUS_SESSION_BUS_ADDRESS", ""}};
    child.log = m_folder + "/sway.log";
    // sway refuses to run as root.
    child.unprivileged = geteuid() == 0;
    std::string line;
    const pid_t sway = SpawnForLine({"sway", "--config", configPath}, child, 9, line);
    if (sway < 0) {
        why = "cannot start sway";
        return false;
    }
    m_children.push_back(sway);
    const std::size_t space = line.find(' ');
    if (space == std::string::npos || space == 0) {
        why = "sway did not start (are the sway and xwayland packages installed? see " + child.log + ")";
        return false;
    }
    m_display = line.substr(0, space);
    m_wayland = line.substr(space + 1);
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    setenv("WAYLAND_DISPLAY", m_wayland.c_str(), 1);
    setenv("DISPLAY", m_display.c_str(), 1);
    const bool xReady = Poll(
        [this] {
            Display* connection = XOpenDisplay(m_display.c_str());
            if (connection != nullptr)
                XCloseDisplay(connection);
            return connection != nullptr;
        },
        sway);
    if (!xReady) {
        why = "sway's XWayland does not accept clients";
        return false;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> WaylandDesktop::PortalEnvironment() const
{
    const std::string home = m_folder + "/home";
    return {{"XDG_RUNTIME_DIR", m_runtime},
            {"WAYLAND_DISPLAY", m_wayland},
            {"DISPLAY", ""},
            {"DBUS_SESSION_BUS_ADDRESS", m_bus},
            {"HOME", home},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_CACHE_HOME", home + "/.cache"},
            {"XDG_STATE_HOME", home + "/.local/state"},
            {"XDG_CURRENT_DESKTOP", "sway"},
            {"XDG_DESKTOP_PORTAL_DIR", m_folder + "/portals"},
            {"GSETTINGS_BACKEND", "memory"},
            {"GIO_USE_VFS", "local"}};
}

bool WaylandDesktop::WaitForName(const std::string& name, pid_t owner) const
{
    sd_bus* bus = OpenBus(m_bus);
    if (bus == nullptr)
        return false;
    const bool owned = Poll([&] { return NameHasOwner(bus, name); }, owner);
    sd_bus_unref(bus);
    return owned;
}

bool WaylandDesktop::StartPortal(const DesktopOptions& options, std::string& why)
{
    if (options.portal == Portal::NoBus) {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        return true;
    }
    // A bus of its own that starts nothing on demand: what is on it is what the test started.
    const std::string busConfig = m_folder + "/bus.config";
    const std::string busText =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n  <type>session</type>\n  <listen>unix:path=" +
        m_runtime +
        "/bus</listen>\n  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
    if (!WriteText(busConfig, busText)) {
        why = "cannot write the bus configuration";
        return false;
    }
    ChildOptions child;
    child.log = m_folder + "/dbus.log";
    const pid_t daemon =
        SpawnForLine({"dbus-daemon", "--config-file=" + busConfig, "--nofork", "--print-address=3"}, child, 3, m_bus);
    if (daemon > 0)
        m_children.push_back(daemon);
    if (m_bus.empty()) {
        why = "dbus-daemon did not start (is the dbus package installed?)";
        return false;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.c_str(), 1);
    if (options.portal == Portal::BusOnly)
        return true;

    auto start = [&](const std::vector<std::string>& arguments, const std::string& log, const std::string& name) {
        ChildOptions daemonOptions;
        daemonOptions.environment = PortalEnvironment();
        daemonOptions.log = m_folder + "/" + log + ".log";
        const pid_t pid = SpawnChild(arguments, daemonOptions);
        if (pid > 0)
            m_children.push_back(pid);
        if (pid > 0 && (name.empty() || WaitForName(name, pid)))
            return true;
        why = arguments[0] + " did not start (see " + daemonOptions.log + ")";
        return false;
    };
    if (options.portal == Portal::Unanswering)
        return start({kStandIn, "unanswering", "--record", m_folder + "/stand-in.record"}, "stand-in",
                     "org.freedesktop.portal.Desktop");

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
    if (!start({"/usr/libexec/xdg-permission-store", "--replace"}, "permission-store",
               "org.freedesktop.impl.portal.PermissionStore") ||
        !start(standIn, "stand-in", "org.freedesktop.impl.portal.desktop.quarrin"))
        return false;
    if (!standInPictures) {
        m_wlrLock = open("/tmp/quarrin-wlr-portal.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        const bool turn = m_wlrLock >= 0 && Poll([this] { return flock(m_wlrLock, LOCK_EX | LOCK_NB) == 0; }, -1);
        if (!turn) {
            why = "another desktop with the wlroots portal back end did not end in time";
            return false;
        }
        std::error_code error;
        std::filesystem::copy_file("/usr/share/xdg-desktop-portal/portals/wlr.portal", m_folder + "/portals/wlr.portal",
                                   error);
        if (error) {
            why = "the wlroots portal back end is not installed (xdg-desktop-portal-wlr)";
            return false;
        }
        // The wlroots back end ends at start without a PipeWire daemon to talk to.
        if (!start({"pipewire"}, "pipewire", {}) ||
            !Poll([this] { return SocketAccepts(m_runtime + "/pipewire-0"); }, m_children.back())) {
            why = "pipewire did not start (see " + m_folder + "/pipewire.log)";
            return false;
        }
        if (!start({"/usr/libexec/xdg-desktop-portal-wlr"}, "portal-wlr", "org.freedesktop.impl.portal.desktop.wlr"))
            return false;
    }
    if (!start({"/usr/libexec/xdg-desktop-portal", "--replace"}, "portal", "org.freedesktop.portal.Desktop"))
        return false;
    // Offered only when the back ends above were found.
    sd_bus* bus = OpenBus(m_bus);
    unsigned version = 0;
    if (bus != nullptr)
        sd_bus_get_property_trivial(bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                    "org.freedesktop.portal.Screenshot", "version", nullptr, 'u', &version);
    sd_bus_unref(bus);
    if (version == 0) {
        why = "the portal offers no Screenshot interface (see " + m_folder + "/portal.log)";
        return false;
    }
    return true;
}

WaylandDesktop::~WaylandDesktop()
{
    for (auto child = m_children.rbegin(); child != m_children.rend(); ++child)
        testing_support::StopChild(*child);
    if (m_wlrLock >= 0)
        close(m_wlrLock);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

testing_x11::Block WaylandDesktop::Capture() const
{
    testing_x11::Block block;
    const std::string path = m_folder + "/capture.png";
    ChildOptions child;
    child.log = m_folder + "/grim.log";
    pid_t grim = SpawnChild({"grim", path}, child);
    if (grim < 0 || !Poll([grim] { return testing_support::ChildEnded(grim); }, -1)) {
        testing_support::StopChild(grim);
        return block;
    }
    testing_support::PngPixels picture = testing_support::ReadPng(path);
    if (!picture.read)
        return block;
    for (std::uint32_t& pixel : picture.pixels)
        pixel &= 0x00ffffffu;
    block.width = picture.width;
    block.height = picture.height;
    block.pixels = std::move(picture.pixels);
    unlink(path.c_str());
    return block;
}

bool WaylandDesktop::SaveCapture(const std::string& path) const
{
    const testing_x11::Block block = Capture();
    return block.width > 0 && testing_x11::SavePng(path, block);
}

std::vector<std::string> WaylandDesktop::StandInRecord() const
{
    std::vector<std::string> lines;
    std::ifstream file(m_folder + "/stand-in.record");
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace testing_wayland
