#include "private_session_bus.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "child_process.h"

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
    std::unique_ptr<PrivateSessionBus> bus(new PrivateSessionBus);
    bus->m_folder = folder;
    const std::string config = bus->m_folder + "/bus.config";
    {
        std::ofstream file(config, std::ios::trunc);
        file << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig>\n  <type>session</type>\n  <listen>unix:path="
             << bus->m_folder
             << "/bus</listen>\n  <auth>EXTERNAL</auth>\n"
                "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
        if (!file) {
            why = "cannot write the bus configuration";
            return nullptr;
        }
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        why = "cannot make a pipe for the bus's address";
        return nullptr;
    }
    testing_support::ChildOptions child;
    child.log = bus->m_folder + "/dbus.log";
    child.keepFd = pipeFds[1];
    child.keepFdAs = 3;
    bus->m_daemon =
        testing_support::SpawnChild({"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=3"}, child);
    close(pipeFds[1]);
    if (bus->m_daemon > 0)
        bus->m_address =
            testing_support::ReadReadyLine(pipeFds[0], bus->m_daemon, std::chrono::steady_clock::now() + kStartBound);
    close(pipeFds[0]);
    if (bus->m_address.empty()) {
        why = "dbus-daemon did not start (is the dbus package installed? see " + child.log + ")";
        return nullptr;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->m_address.c_str(), 1);
    return bus;
}

PrivateSessionBus::~PrivateSessionBus()
{
    testing_support::StopChild(m_daemon);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

bool PrivateSessionBus::HasOwner(const std::string& name) const
{
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0)
        return false;
    int owned = 0;
    if (sd_bus_set_address(bus, m_address.c_str()) >= 0 && sd_bus_set_bus_client(bus, 1) >= 0 &&
        sd_bus_start(bus) >= 0) {
        sd_bus_message* reply = nullptr;
        if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", nullptr, &reply, "s", name.c_str()) >= 0 &&
            sd_bus_message_read(reply, "b", &owned) < 0)
            owned = 0;
        sd_bus_message_unref(reply);
    }
    sd_bus_flush_close_unref(bus);
    return owned != 0;
}

}  // namespace testing_portal
