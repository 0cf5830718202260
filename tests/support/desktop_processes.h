#pragma once

// What bringing up a desktop's processes takes, whichever desktop: waits with a bound, a child
// that says when it is ready, a private bus, and who owns a name on it.

#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace testing_wayland {

using Clock = std::chrono::steady_clock;

// How long a desktop may take to come up, all its steps together. A loaded machine starts one
// slowly (GNOME took about 5 s on two cores, each shared with a busy loop), so this is generous;
// a desktop that is not up by then fails its test with the step it stopped at, well inside the
// test's own timeout (120 s), which must still leave the time to stop what was started.
inline constexpr std::chrono::seconds kStartBound{60};

bool WriteText(const std::string& path, const std::string& text);

// The last lines of a log, for a message that says why something did not start.
std::string LogTail(const std::string& path, int lines = 12);

// Polls the condition every 10 ms until it holds (true), the deadline passes or the child, when
// one is named, ends (false). The condition must not wait past the deadline itself.
bool PollUntil(const std::function<bool()>& condition, pid_t child, Clock::time_point deadline);
inline bool Poll(const std::function<bool()>& condition, pid_t child,
                 std::chrono::milliseconds bound = std::chrono::duration_cast<std::chrono::milliseconds>(kStartBound))
{
    return PollUntil(condition, child, Clock::now() + bound);
}

// Starts a child that writes one line once it is ready on the descriptor it is given as fd, and
// reads that line into line (empty when it does not come by the deadline). The child's process
// id, or -1 when the pipe cannot be made or the child does not start.
pid_t SpawnForLine(const std::vector<std::string>& arguments, testing_support::ChildOptions child, int fd,
                   std::string& line, Clock::time_point deadline = Clock::now() + kStartBound);

bool SocketAccepts(const std::string& path);

// What an X server said to a client that opened a connection to it with the credentials that
// Xlib would offer (from XAUTHORITY).
enum class XAnswer {
    Accepted,
    Refused,   // the reason in refusal
    NoAnswer,  // no server listens there, or it closed the connection or said nothing by the deadline
};
// Opens a connection to the X server of display as XOpenDisplay does (libxcb's handshake, with
// the credentials from XAUTHORITY), but waits for the server's answer only until the deadline:
// XOpenDisplay waits for good on a socket that takes connections before its server answers them
// (XWayland's, which its compositor holds, while the compositor does not let it start serving).
XAnswer AskXServer(const std::string& display, Clock::time_point deadline, std::string& refusal);

struct BusUnref {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using BusConnection = std::unique_ptr<sd_bus, BusUnref>;

// A client connection to the bus at that address, or null.
BusConnection OpenBus(const std::string& address);
// Bounds each method call on the connection from now on (which waits for its reply, by default
// for 25 s, whoever is called) to what is left until the deadline: a program that is busy
// starting, or hung, is called again, if at all, only while there is time.
void BoundCalls(sd_bus* bus, Clock::time_point deadline);
bool NameHasOwner(sd_bus* bus, const std::string& name);

// A bus daemon of its own, of the type ("session" or "system") the programs on it expect, that
// starts nothing on demand, listening on socketPath. Its process id (or -1) and its address
// (empty when it did not give it by the deadline).
pid_t StartBus(const std::string& type, const std::string& socketPath, const std::string& configPath,
               const std::string& log, std::string& address, Clock::time_point deadline = Clock::now() + kStartBound);

}  // namespace testing_wayland
