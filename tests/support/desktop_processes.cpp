/*
 * Starts and probes the services a desktop test needs: a message bus, an X server, Unix sockets.
 * Waits run to an absolute deadline, so a test can spend one time budget over several steps.
 * StartBus writes a configuration and starts the daemon through SpawnForLine, which returns the
 * address the daemon prints; OpenBus connects to such an address, and BoundCalls limits later
 * calls like NameHasOwner. The caller has to stop the processes whose ids it gets, while
 * AskXServer reaps its own child.
 */
#include "desktop_processes.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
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
    // poll takes a negative timeout as no limit at all, so a passed deadline must give 0. The
    // upper bound keeps the value within an int.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

}  // namespace

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::trunc);
    file << text;
    // A file that could not be opened leaves the stream failed, which gives false here.
    return static_cast<bool>(file);
}

std::string LogTail(const std::string& path, int lines)
{
    std::ifstream file(path);
    std::deque<std::string> last;
    for (std::string line; std::getline(file, line);) {
        last.push_back(line);
        // Keeps a sliding window: with lines at 2, the lines a, b, c leave b and c.
        if (static_cast<int>(last.size()) > lines)
            last.pop_front();
    }
    std::string text;
    for (const std::string& line : last)
        text += "\n    " + line;
    // A file that can't be opened reads as empty too.
    return text.empty() ? "\n    (" + path + " is empty)" : text;
}

// Tests the condition about every 10 ms. If the deadline has passed at the call, the answer is
// false without testing it.
bool PollUntil(const std::function<bool()>& condition, pid_t child, Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        if (condition())
            return true;
        // Comes after the condition, so a child that fulfils it and then exits still counts as
        // success. An ended child is reaped here; an id of 0 or less means no child is watched.
        if (child > 0 && testing_support::ChildEnded(child))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Starts the program with the write end of a pipe as its descriptor fd and waits for one line on
// it. A valid id with an empty line means the program started but didn't report in time, and the
// caller still has to stop it.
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
    // The parent's copy must be closed, or the pipe would not reach end of file when the child
    // ends.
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
    // Leaves room for the terminating NUL, which the zeroed address supplies: with Linux's 108
    // bytes the longest path is 107.
    if (path.size() >= sizeof address.sun_path) {
        close(fd);
        return false;
    }
    path.copy(address.sun_path, path.size());
    // A socket file left behind with no listener refuses the connection, so this tells more than
    // whether the path exists.
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

XAnswer AskXServer(const std::string& display, Clock::time_point deadline, std::string& refusal)
{
    refusal.clear();
    // libxcb makes the handshake as Xlib does and writes a refusal's reason on stderr, but waits
    // for the answer with no bound: a child of ours makes it, its stderr on a pipe, and is ended
    // at the deadline.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return XAnswer::NoAnswer;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        // xcb_connect returns an object even on failure, so the result is read from its error
        // state and passed on as the exit status.
        _exit(xcb_connection_has_error(connection) == 0 ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string said;
    int status = 0;
    // A failed fork skips the loop and is sorted out after it.
    bool ended = child < 0;
    bool open = true;  // the pipe, until the child's end of it closes
    while (child > 0 && !ended) {
        pollfd waitFor{pipeFds[0], POLLIN, 0};
        // Short waits let the loop check the child and the deadline in turn. After end of file
        // poll would return at once each time, so the loop sleeps instead.
        const int ready = open ? poll(&waitFor, 1, std::min(20, MillisecondsLeft(deadline))) : 0;
        if (ready > 0) {
            char chunk[256];
            const ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
            // Beyond the limit the output is still read but dropped, so the child can't block on a
            // full pipe. One last chunk may pass the limit: 1023 + 256 = 1279 bytes at most.
            if (got > 0 && said.size() < 1024)
                said.append(chunk, static_cast<std::size_t>(got));
            open = got != 0;
        } else if (!open) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(5, MillisecondsLeft(deadline))));
        }
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended && Clock::now() >= deadline) {
            // ended stays false on this path, which gives NoAnswer below whatever was read so far.
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            break;
        }
    }
    // What the child wrote before it ended.
    for (char chunk[256]; ended && child > 0 && open && said.size() < 1024;) {
        const ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        said.append(chunk, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    if (child < 0 || !ended)
        return XAnswer::NoAnswer;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return XAnswer::Accepted;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\0'))
        said.pop_back();
    // A failure without a message can't be told from a missing server, so it isn't reported as a
    // refusal.
    if (said.empty())
        return XAnswer::NoAnswer;  // nobody listens there
    refusal = said;
    return XAnswer::Refused;
}

BusConnection OpenBus(const std::string& address)
{
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0)
        return nullptr;
    BusConnection connection(bus);
    // The address and the client role have to be set before the start, since a bus client must
    // introduce itself to the daemon first.
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0)
        return nullptr;
    return connection;
}

void BoundCalls(sd_bus* bus, Clock::time_point deadline)
{
    // Zero would mean the default; a call made at the deadline gets a millisecond.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    // A passed deadline makes left negative, which would turn into a huge unsigned timeout; -5
    // becomes 1000 instead. The limit stays on the connection, so call this again for a new
    // deadline.
    sd_bus_set_method_call_timeout(bus, static_cast<std::uint64_t>(std::max<long long>(left, 1000)));
}

bool NameHasOwner(sd_bus* bus, const std::string& name)
{
    sd_bus_message* reply = nullptr;
    // An int and not a bool, because sd-bus stores a "b" value in an int.
    int owned = 0;
    const int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "NameHasOwner", nullptr, &reply, "s", name.c_str());
    // The reply is read only after a successful call. Any error counts as no owner, and unref
    // accepts the null reply.
    const bool ok = r >= 0 && sd_bus_message_read(reply, "b", &owned) >= 0;
    sd_bus_message_unref(reply);
    return ok && owned != 0;
}

pid_t StartBus(const std::string& type, const std::string& socketPath, const std::string& configPath,
               const std::string& log, std::string& address, Clock::time_point deadline)
{
    // After a failure address is empty, so callers should check it as well as the id.
    address.clear();
    // The policy lets any client own any name, send anywhere and eavesdrop, so tests can stand in
    // for services.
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
    // The 3 in --print-address and the descriptor passed to SpawnForLine must agree. With --nofork
    // the daemon keeps the id returned here, so stopping that id stops the bus.
    return SpawnForLine({"dbus-daemon", "--config-file=" + configPath, "--nofork", "--print-address=3"}, child, 3,
                        address, deadline);
}

}  // namespace testing_wayland
