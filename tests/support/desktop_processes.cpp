#include "desktop_processes.h"

#include <X11/Xauth.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <thread>

namespace testing_wayland {

namespace {

// What is left until the deadline, in whole milliseconds, for poll: at least 0.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// The number of an X display named ":N" or ":N.S", or -1.
int DisplayNumber(const std::string& display)
{
    if (display.size() < 2 || display[0] != ':')
        return -1;
    const std::size_t end = std::min(display.find_first_not_of("0123456789", 1), display.size());
    if (end == 1 || end > 7 || (end < display.size() && display[end] != '.'))
        return -1;
    return std::stoi(display.substr(1, end - 1));
}

// A connection to the X server of that number as Xlib makes one: its socket in the abstract
// namespace, else the one in the file system. Not blocking; -1 when neither takes it.
int ConnectX(int number)
{
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (const bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;  // the abstract name begins with a zero byte
        path.copy(address.sun_path + offset, path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0)
            return fd;
        close(fd);
    }
    return -1;
}

void AppendCard16(std::string& bytes, std::size_t value)
{
    bytes += static_cast<char>(value & 0xff);
    bytes += static_cast<char>((value >> 8) & 0xff);
}

void AppendPadded(std::string& bytes, const char* data, std::size_t size)
{
    bytes.append(data, size);
    bytes.append((4 - size % 4) % 4, '\0');
}

// The connection setup Xlib sends for a local connection: little-endian, protocol 11.0, with the
// MIT-MAGIC-COOKIE-1 of this host and display from the authority file, if it has one.
std::string SetupRequest(int number)
{
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string display = std::to_string(number);
    char cookieName[] = "MIT-MAGIC-COOKIE-1";
    char* names[] = {cookieName};
    int lengths[] = {static_cast<int>(std::strlen(cookieName))};
    Xauth* auth = XauGetBestAuthByAddr(FamilyLocal, static_cast<unsigned short>(std::strlen(host)), host,
                                       static_cast<unsigned short>(display.size()), display.c_str(), 1, names, lengths);
    std::string request = "l";
    request += '\0';
    AppendCard16(request, 11);
    AppendCard16(request, 0);
    AppendCard16(request, auth != nullptr ? auth->name_length : 0);
    AppendCard16(request, auth != nullptr ? auth->data_length : 0);
    AppendCard16(request, 0);
    if (auth != nullptr) {
        AppendPadded(request, auth->name, auth->name_length);
        AppendPadded(request, auth->data, auth->data_length);
        XauDisposeAuth(auth);
    }
    return request;
}

// Reads what the server sent until there are count bytes or the deadline passes.
bool ReadUntil(int fd, std::string& bytes, std::size_t count, Clock::time_point deadline)
{
    while (bytes.size() < count) {
        pollfd waitFor{fd, POLLIN, 0};
        const int ready = poll(&waitFor, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char chunk[512];
        const ssize_t got = read(fd, chunk, std::min(sizeof chunk, count - bytes.size()));
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

std::string LogTail(const std::string& path, int lines)
{
    std::ifstream file(path);
    std::deque<std::string> last;
    for (std::string line; std::getline(file, line);) {
        last.push_back(line);
        if (static_cast<int>(last.size()) > lines)
            last.pop_front();
    }
    std::string text;
    for (const std::string& line : last)
        text += "\n    " + line;
    return text.empty() ? "\n    (" + path + " is empty)" : text;
}

bool PollUntil(const std::function<bool()>& condition, pid_t child, Clock::time_point deadline)
{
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
                   std::string& line, Clock::time_point deadline)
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
        line = testing_support::ReadReadyLine(pipeFds[0], pid, deadline);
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

XAnswer AskXServer(const std::string& display, Clock::time_point deadline, std::string& refusal)
{
    refusal.clear();
    const int number = DisplayNumber(display);
    if (number < 0) {
        refusal = "not a local display name";
        return XAnswer::Refused;
    }
    const int fd = ConnectX(number);
    if (fd < 0)
        return XAnswer::NoAnswer;
    const std::string request = SetupRequest(number);
    // A few dozen bytes go at once into a fresh local connection.
    const bool sent = write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size());
    // The answer begins with 8 bytes: success (1), failure (0) with the length of its reason in
    // the second, or a request for more authentication (2); then as many 4-byte units as the last
    // two say.
    std::string answer;
    XAnswer result = XAnswer::NoAnswer;
    if (sent && ReadUntil(fd, answer, 8, deadline)) {
        const auto status = static_cast<unsigned char>(answer[0]);
        if (status == 1) {
            result = XAnswer::Accepted;
        } else {
            result = XAnswer::Refused;
            const std::size_t reasonLength = status == 0 ? static_cast<unsigned char>(answer[1]) : 0;
            if (reasonLength > 0 && ReadUntil(fd, answer, 8 + reasonLength, deadline))
                refusal = answer.substr(8, reasonLength);
            else
                refusal = status == 0 ? "no reason given" : "it asks for more authentication";
        }
    }
    close(fd);
    return result;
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

void BoundCalls(sd_bus* bus, Clock::time_point deadline)
{
    // Zero would mean the default; a call made at the deadline gets a millisecond.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    sd_bus_set_method_call_timeout(bus, static_cast<std::uint64_t>(std::max<long long>(left, 1000)));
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
               const std::string& log, std::string& address, Clock::time_point deadline)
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
                        address, deadline);
}

}  // namespace testing_wayland
