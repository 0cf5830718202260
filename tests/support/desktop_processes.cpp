#include "desktop_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace testing_wayland {

namespace {

using Clock = std::chrono::steady_clock;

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

}  // namespace

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

bool Poll(const std::function<bool()>& condition, pid_t child, std::chrono::milliseconds bound)
{
    const auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline) {
        if (condition())
            return true;
        if (child > 0 && testing_support::ChildEnded(child))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

pid_t SpawnForLine(const std::vector<std::string>& arguments, testing_support::ChildOptions child, int fd,
                   std::string& line)
{
    line.clear();
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    child.keepFd = pipeFds[1];
    child.keepFdAs = fd;
    const pid_t pid = testing_support::SpawnChild(arguments, child);
    close(pipeFds[1]);
    if (pid > 0)
        line = ReadLine(pipeFds[0], pid);
    close(pipeFds[0]);
    return pid;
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

BusConnection OpenBus(const std::string& address)
{
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0)
        return nullptr;
    BusConnection connection(bus);
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0)
        return nullptr;
    return connection;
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

pid_t StartBus(const std::string& type, const std::string& socketPath, const std::string& configPath,
               const std::string& log, std::string& address)
{
    address.clear();
    const std::string text =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n  <type>" +
        type + "</type>\n  <listen>unix:path=" + socketPath +
        "</listen>\n  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
    if (!WriteText(configPath, text))
        return -1;
    testing_support::ChildOptions child;
    child.log = log;
    return SpawnForLine({"dbus-daemon", "--config-file=" + configPath, "--nofork", "--print-address=3"}, child, 3,
                        address);
}

}  // namespace testing_wayland
