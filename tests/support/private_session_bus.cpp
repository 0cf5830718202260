/*
 * Starts dbus-daemon in a fresh folder under /tmp and points this process's session bus variable
 * at it; the destructor stops the daemon first and then deletes the folder its socket lives in.
 */
#include "private_session_bus.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "child_process.h"
#include "desktop_processes.h"

namespace testing_portal {

namespace {

constexpr auto kStartBound = std::chrono::seconds(20);  // a loaded machine starts slowly

}  // namespace

std::unique_ptr<PrivateSessionBus> PrivateSessionBus::Start(std::string& why)
{
    char folder[] = "/tmp/quarrin-bus-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        why = "cannot make a folder for the bus";
        return nullptr;
    }
    // From here on the object owns the folder, so an early return runs the destructor and removes
    // it.
    std::unique_ptr<PrivateSessionBus> bus(new PrivateSessionBus);
    bus->m_folder = folder;
    const std::string log = bus->m_folder + "/dbus.log";
    bus->m_daemon = testing_wayland::StartBus("session", bus->m_folder + "/bus", bus->m_folder + "/bus.config", log,
                                              bus->m_address, std::chrono::steady_clock::now() + kStartBound);
    if (bus->m_address.empty()) {
        why = "dbus-daemon did not start (is the dbus package installed? see " + log + ")";
        return nullptr;
    }
    // The final 1 replaces an address inherited from the user's own session, which clients in this
    // process would otherwise use.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->m_address.c_str(), 1);
    return bus;
}

PrivateSessionBus::~PrivateSessionBus()
{
    testing_support::StopChild(m_daemon);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

}  // namespace testing_portal
