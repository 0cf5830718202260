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

// A loaded machine starts a desktop slowly.
inline constexpr std::chrono::seconds kStartBound{30};

bool WriteText(const std::string& path, const std::string& text);

// Polls the condition every 10 ms until it holds (true), the bound runs out or the child, when one
// is named, ends (false).
bool Poll(const std::function<bool()>& condition, pid_t child,
          std::chrono::milliseconds bound = std::chrono::duration_cast<std::chrono::milliseconds>(kStartBound));

// Starts a child that writes one line once it is ready on the descriptor it is given as fd, and
// reads that line into line (empty when it does not come within the bound). The child's process
// id, or -1 when the pipe cannot be made or the child does not start.
pid_t SpawnForLine(const std::vector<std::string>& arguments, testing_support::ChildOptions child, int fd,
                   std::string& line);

bool SocketAccepts(const std::string& path);

struct BusUnref {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using BusConnection = std::unique_ptr<sd_bus, BusUnref>;

// A client connection to the bus at that address, or null.
BusConnection OpenBus(const std::string& address);
bool NameHasOwner(sd_bus* bus, const std::string& name);

// A bus daemon of its own, of the type ("session" or "system") the programs on it expect, that
// starts nothing on demand, listening on socketPath. Its process id (or -1) and its address.
pid_t StartBus(const std::string& type, const std::string& socketPath, const std::string& configPath,
               const std::string& log, std::string& address);

}  // namespace testing_wayland
