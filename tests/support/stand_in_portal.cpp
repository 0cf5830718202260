#include "stand_in_portal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "child_process.h"
#include "desktop_processes.h"

namespace testing_portal {

namespace {

constexpr auto kStartBound = std::chrono::seconds(20);
const char* const kStandIn = QUARRIN_PORTAL_STAND_IN;

}  // namespace

std::unique_ptr<StandInPortal> StandInPortal::Start(const PrivateSessionBus& bus, const StandInOptions& options,
                                                    std::string& why)
{
    char folder[] = "/tmp/quarrin-stand-in-XXXXXX";
    if (mkdtemp(folder) == nullptr || mkdir((std::string(folder) + "/home").c_str(), 0700) != 0 ||
        mkdir((std::string(folder) + "/tmp").c_str(), 0700) != 0) {
        why = "cannot make a folder for the stand-in portal";
        return nullptr;
    }
    std::unique_ptr<StandInPortal> portal(new StandInPortal);
    portal->m_folder = folder;
    testing_support::ChildOptions child;
    // The address is taken from the bus object, so the child does not depend on what this
    // process's environment names.
    child.environment = {
        {"HOME", portal->Home()}, {"TMPDIR", portal->TemporaryFolder()}, {"DBUS_SESSION_BUS_ADDRESS", bus.Address()}};
    child.log = portal->m_folder + "/stand-in.log";
    // With the default options the size is passed as 1024x768.
    std::vector<std::string> arguments = {
        kStandIn,    "portal",
        "--answer",  options.answer,
        "--picture", options.picture,
        "--size",    std::to_string(options.width) + "x" + std::to_string(options.height),
        "--record",  portal->m_folder + "/record"};
    // These two are passed only when set, so that the program does not get an option with an empty
    // file name.
    for (const auto& [option, value] : {std::pair{"--forge", options.forge}, std::pair{"--given", options.given}})
        if (!value.empty()) {
            arguments.push_back(option);
            arguments.push_back(value);
        }
    portal->m_pid = testing_support::SpawnChild(arguments, child);
    const auto deadline = std::chrono::steady_clock::now() + kStartBound;
    const testing_wayland::BusConnection watch = testing_wayland::OpenBus(bus.Address());
    while (portal->m_pid > 0 &&
           !(watch != nullptr && testing_wayland::NameHasOwner(watch.get(), "org.freedesktop.portal.Desktop"))) {
        // Checking for an early end avoids sitting out the full 20 seconds when the program exits
        // at once.
        if (portal->Ended() || std::chrono::steady_clock::now() >= deadline) {
            why = "the stand-in portal did not start (see " + child.log + ")";
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // True only when the spawn itself failed: the loop was then never entered.
    if (portal->m_pid <= 0) {
        why = "cannot start the stand-in portal";
        return nullptr;
    }
    return portal;
}

StandInPortal::~StandInPortal()
{
    testing_support::StopChild(m_pid);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::vector<std::string> StandInPortal::Record() const
{
    std::vector<std::string> lines;
    std::ifstream file(m_folder + "/record");
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

bool StandInPortal::AnswerOpenRequests() const
{
    // The id must be positive: kill with -1 would signal every process this user may signal.
    return m_pid > 0 && kill(m_pid, SIGUSR1) == 0;
}

bool StandInPortal::Ended()
{
    // Also the answer on later calls, once the child has been reaped and its id forgotten.
    if (m_pid <= 0)
        return true;
    if (!testing_support::ChildEnded(m_pid))
        return false;
    m_pid = -1;  // reaped: the number may be another process's now
    return true;
}

}  // namespace testing_portal
