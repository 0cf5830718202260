// GNOME headless: gnome-shell on a virtual monitor with its XWayland, the portal with GNOME's
// back end (and gtk's, which draws the permission dialog), and the shell's own screenshot call,
// which reads what the monitor shows.

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "wayland_desktop.h"

namespace testing_wayland {

namespace {

using testing_support::ChildOptions;

struct Child {
    pid_t pid = -1;
    std::string name;  // its command's name, as the kernel keeps it
};

// The processes whose parent is that one.
std::vector<Child> ChildrenOf(pid_t parent)
{
    std::vector<Child> children;
    DIR* processes = opendir("/proc");
    if (processes == nullptr)
        return children;
    while (const dirent* entry = readdir(processes)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (comm) state ppid ...": comm may hold spaces, so read past its closing parenthesis.
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t open = line.find('(');
        const std::size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent)
            children.push_back({static_cast<pid_t>(std::stol(pid)), line.substr(open + 1, close - open - 1)});
    }
    closedir(processes);
    return children;
}

// The arguments of the Xwayland process that the shell started, or none while there is none.
std::vector<std::string> XWaylandArguments(pid_t shell)
{
    std::vector<std::string> arguments;
    for (const Child& child : ChildrenOf(shell))
        if (child.name == "Xwayland") {
            std::ifstream cmdline("/proc/" + std::to_string(child.pid) + "/cmdline");
            for (std::string argument; std::getline(cmdline, argument, '\0');)
                arguments.push_back(argument);
            break;
        }
    return arguments;
}

std::string ProgramOf(pid_t pid)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

bool OverviewActive(sd_bus* bus, bool& active)
{
    int value = 0;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r = sd_bus_get_property_trivial(bus, "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell",
                                              "OverviewActive", &error, 'b', &value);
    sd_bus_error_free(&error);
    active = value != 0;
    return r >= 0;
}

}  // namespace

void WaylandDesktop::EndStuckForks()
{
    // Every process is looked at to find the shell's children: four times a second is enough
    // for a bound of seconds, and costs a busy machine little.
    if (m_shell != Shell::Gnome || m_compositor <= 0 || Clock::now() - m_forksLooked < std::chrono::milliseconds(250))
        return;
    m_forksLooked = Clock::now();
    const std::string shellProgram = ProgramOf(m_compositor);
    std::map<pid_t, Clock::time_point> forks;
    for (const Child& child : ChildrenOf(m_compositor)) {
        if (shellProgram.empty() || ProgramOf(child.pid) != shellProgram)
            continue;
        const auto seen = m_forksSeen.find(child.pid);
        const Clock::time_point since = seen != m_forksSeen.end() ? seen->second : Clock::now();
        if (Clock::now() - since < kForkBound) {
            forks.emplace(child.pid, since);
            continue;
        }
        kill(child.pid, SIGKILL);
        ++m_forksEnded;
        std::fprintf(stderr,
                     "gnome-shell's fork %d had not run its program after %lld s: ended, so that the shell, which "
                     "waits for it, goes on\n",
                     static_cast<int>(child.pid), static_cast<long long>(kForkBound.count()));
    }
    m_forksSeen = std::move(forks);
}

bool WaylandDesktop::StartGnome(const DesktopOptions& options, std::string& why)
{
    // The shell asks logind about seats over the system bus where systemd keeps seats; a private
    // one, on which nobody answers, will do.
    const std::string systemBusLog = m_folder + "/system-dbus.log";
    const pid_t systemBus = StartBus("system", m_runtime + "/system_bus", m_folder + "/system-bus.config", systemBusLog,
                                     m_systemBus, m_deadline);
    if (systemBus > 0)
        m_children.push_back(systemBus);
    if (m_systemBus.empty()) {
        why = Stopped("the system bus for gnome-shell did not start", systemBusLog);
        return false;
    }
    m_wayland = "wayland-0";
    std::vector<std::string> arguments = {"gnome-shell", "--headless", "--wayland", "--wayland-display", m_wayland};
    // Laid out left to right.
    for (int i = 0; i < options.outputs; ++i) {
        arguments.push_back("--virtual-monitor");
        arguments.push_back(std::to_string(options.width) + "x" + std::to_string(options.height));
    }
    ChildOptions child;
    child.environment = SessionEnvironment();
    child.environment.insert(
        child.environment.end(),
        {{"DBUS_SYSTEM_BUS_ADDRESS", m_systemBus}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""}, {"XAUTHORITY", ""}});
    child.log = m_compositorLog = m_folder + "/gnome-shell.log";
    const pid_t shell = testing_support::SpawnChild(arguments, child);
    if (shell < 0) {
        why = "cannot start gnome-shell";
        return false;
    }
    m_children.push_back(shell);
    m_compositor = shell;

    // The shell starts its XWayland at once, with an authority file of its own.
    std::vector<std::string> xwayland;
    if (!PollUntil(
            [&] {
                EndStuckForks();
                return !(xwayland = XWaylandArguments(shell)).empty();
            },
            shell, m_deadline) ||
        xwayland.size() < 2) {
        why = Stopped("gnome-shell started no XWayland (is the gnome-shell package installed?)", child.log);
        return false;
    }
    m_display = xwayland[1];
    for (std::size_t i = 2; i + 1 < xwayland.size(); ++i)
        if (xwayland[i] == "-auth")
            m_xauthority = xwayland[i + 1];
    if (!UseXWayland(shell, why))
        return false;
    if (!WaitForName("org.gnome.Shell", shell)) {
        why = Stopped("gnome-shell did not take its name on the bus", child.log);
        return false;
    }
    // It starts in the overview, which covers every window; a user's first click would close it.
    // Each call waits for the shell's main loop, which is busy starting: only until the deadline.
    const BusConnection bus = OpenBus(m_bus);
    bool active = true;
    const bool closed =
        bus != nullptr && PollUntil(
                              [&] {
                                  BoundCalls(bus.get(), m_deadline);
                                  if (OverviewActive(bus.get(), active) && !active)
                                      return true;
                                  sd_bus_set_property(bus.get(), "org.gnome.Shell", "/org/gnome/Shell",
                                                      "org.gnome.Shell", "OverviewActive", nullptr, "b", 0);
                                  return false;
                              },
                              shell, m_deadline);
    if (!closed) {
        why = Stopped("gnome-shell's overview does not close", child.log);
        return false;
    }
    return true;
}

bool WaylandDesktop::StartGnomePortal(std::string& why)
{
    for (const char* backEnd : {"gnome.portal", "gtk.portal"}) {
        std::error_code error;
        std::filesystem::copy_file(std::string("/usr/share/xdg-desktop-portal/portals/") + backEnd,
                                   m_folder + "/portals/" + backEnd, error);
        if (error) {
            why = std::string("the portal back end ") + backEnd +
                  " is not installed (xdg-desktop-portal-gnome, xdg-desktop-portal-gtk)";
            return false;
        }
    }
    // The shell takes no input on a headless monitor but XTest reaches X windows: gtk's permission
    // dialog, shown on XWayland, can be answered as a user would.
    return StartDaemon({"/usr/libexec/xdg-permission-store", "--replace"}, "permission-store",
                       "org.freedesktop.impl.portal.PermissionStore", {}, why) &&
           StartDaemon({"/usr/libexec/xdg-desktop-portal-gtk"}, "portal-gtk", "org.freedesktop.impl.portal.desktop.gtk",
                       {{"GDK_BACKEND", "x11"}, {"DISPLAY", m_display}, {"XAUTHORITY", m_xauthority}}, why) &&
           StartDaemon({"/usr/libexec/xdg-desktop-portal-gnome"}, "portal-gnome",
                       "org.freedesktop.impl.portal.desktop.gnome", {}, why) &&
           StartDaemon({"/usr/libexec/xdg-desktop-portal", "--replace"}, "portal", "org.freedesktop.portal.Desktop", {},
                       why) &&
           OfferScreenshots(why);
}

testing_x11::Block WaylandDesktop::CaptureWithGnomeShell() const
{
    testing_x11::Block block;
    if (m_shellReader == nullptr) {
        BusConnection bus = OpenBus(m_bus);
        // One of the few names the shell lets take screenshots without asking.
        if (bus == nullptr || sd_bus_request_name(bus.get(), "org.gnome.Screenshot", 0) < 0)
            return block;
        // A picture takes the shell well under a second; tests poll for one, so a shell that does
        // not answer costs each poll 10 s, as KWin's reader is bounded, not sd-bus's 25.
        sd_bus_set_method_call_timeout(bus.get(), 10'000'000);
        m_shellReader = std::move(bus);
    }
    const std::string path = m_folder + "/capture.png";
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int success = 0;
    const char* used = nullptr;
    int r = sd_bus_call_method(m_shellReader.get(), "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                               "org.gnome.Shell.Screenshot", "Screenshot", &error, &reply, "bbs", 0, 0, path.c_str());
    if (r >= 0)
        r = sd_bus_message_read(reply, "bs", &success, &used);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    if (r < 0 || success == 0) {
        unlink(path.c_str());
        return block;
    }
    return TakeScreenshotFile(path);
}

}  // namespace testing_wayland
