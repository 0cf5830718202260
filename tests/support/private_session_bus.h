#pragma once

// A session bus of one test process's own: dbus-daemon on a socket in a folder of its own,
// starting nothing on demand, so that what is on it is what the test started. Ended by its
// process id when the object goes, or by the system when the test process dies.

#include <sys/types.h>

#include <memory>
#include <string>

namespace testing_portal {

class PrivateSessionBus {
public:
    // Starts the bus and names it in DBUS_SESSION_BUS_ADDRESS for this process. Null, with the
    // reason in why, when it cannot be started.
    static std::unique_ptr<PrivateSessionBus> Start(std::string& why);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    const std::string& Address() const { return m_address; }
    // A folder of the bus's own, removed with it: for what the test's helpers keep.
    const std::string& Folder() const { return m_folder; }

private:
    PrivateSessionBus() = default;
    std::string m_folder;
    std::string m_address;
    pid_t m_daemon = -1;
};

}  // namespace testing_portal
