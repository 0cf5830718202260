// Stand-ins on a test's private session bus for the parts of a desktop the tests must control.
//
//   portal_stand_in backend --consent grant|slow|refuse|never --record FILE [--screenshots DIR]
//     A desktop's portal back end (org.freedesktop.impl.portal.desktop.quarrin): the permission
//     dialog (org.freedesktop.impl.portal.Access) answers as the test says (slow: grants after two
//     seconds, as a person would), and with
//     --screenshots a screenshot back end of interface version 2, so that the portal asks for
//     permission, takes its pictures with grim into DIR. Each question and picture is one line of
//     FILE.
//   portal_stand_in unanswering
//     Owns the portal's own name (org.freedesktop.portal.Desktop) and never answers a call.
//   portal_stand_in portal --answer HOW [--picture WHERE] [--size WxH] [--forge FILE] [--given FILE]
//                          --record FILE
//     Is the portal itself, answering each Screenshot call as the test says
//     (portal_stand_in_portal.cpp has the ways).

#include <systemd/sd-bus.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "portal_stand_in.h"

namespace {

std::string g_consent = "grant";
std::string g_record;
std::string g_screenshots;
int g_pictures = 0;
std::vector<sd_bus_message*> g_unanswered;  // kept so that no reply is ever sent
sd_bus_message* g_slow = nullptr;           // granted when its time comes
std::chrono::steady_clock::time_point g_slowAt;

using stand_in::Record;

int KeepUnanswered(sd_bus_message* message)
{
    g_unanswered.push_back(sd_bus_message_ref(message));
    return 1;
}

// The results of a portal request: a response code (0 granted, 1 cancelled, 2 ended otherwise) and
// a dictionary.
int ReplyResponse(sd_bus_message* call, unsigned response, const char* uri)
{
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(call, &reply);
    if (r >= 0)
        r = sd_bus_message_append(reply, "u", response);
    if (r >= 0 && uri != nullptr)
        r = sd_bus_message_append(reply, "a{sv}", 1, "uri", "s", uri);
    else if (r >= 0)
        r = sd_bus_message_append(reply, "a{sv}", 0);
    if (r >= 0)
        r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

int AccessDialog(sd_bus_message* call, void*, sd_bus_error*)
{
    const char* handle = nullptr;
    const char* appId = nullptr;
    const char* parent = nullptr;
    const char* title = nullptr;
    if (sd_bus_message_read(call, "osss", &handle, &appId, &parent, &title) < 0)
        return -EINVAL;
    Record(std::string("asked: ") + title);
    if (g_consent == "never")
        return KeepUnanswered(call);
    if (g_consent == "slow" && g_slow == nullptr) {
        g_slow = sd_bus_message_ref(call);
        g_slowAt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        return 1;
    }
    return ReplyResponse(call, g_consent == "refuse" ? 1 : 0, nullptr);
}

int Screenshot(sd_bus_message* call, void*, sd_bus_error*)
{
    const std::string path = g_screenshots + "/picture-" + std::to_string(++g_pictures) + ".png";
    const pid_t grim = fork();
    if (grim == 0) {
        execlp("grim", "grim", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const bool taken = grim > 0 && waitpid(grim, &status, 0) == grim && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    Record(taken ? "picture: " + path : "no picture");
    const std::string uri = "file://" + path;
    return ReplyResponse(call, taken ? 0 : 2, taken ? uri.c_str() : nullptr);
}

int PickColor(sd_bus_message* call, void*, sd_bus_error*)
{
    return ReplyResponse(call, 2, nullptr);
}

int Swallow(sd_bus_message* call, void*, sd_bus_error*)
{
    Record(std::string("unanswered: ") + sd_bus_message_get_member(call));
    return KeepUnanswered(call);
}

const sd_bus_vtable kAccess[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("AccessDialog", "osssssa{sv}", "ua{sv}", AccessDialog, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

int Version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    return sd_bus_message_append(reply, "u", 2u);
}

const sd_bus_vtable kScreenshot[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Screenshot", "ossa{sv}", "ua{sv}", Screenshot, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PickColor", "ossa{sv}", "ua{sv}", PickColor, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("version", "u", Version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

// What a program calls on the portal; none of it is ever answered.
const sd_bus_vtable kUnanswering[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Screenshot", "sa{sv}", "o", Swallow, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PickColor", "sa{sv}", "o", Swallow, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("version", "u", Version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

}  // namespace

void stand_in::Record(const std::string& line)
{
    if (g_record.empty())
        return;
    if (FILE* file = std::fopen(g_record.c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s backend|unanswering|portal [options]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    std::map<std::string, std::string> options;
    for (int i = 2; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    g_consent = options.count("--consent") != 0 ? options["--consent"] : g_consent;
    g_record = options["--record"];
    g_screenshots = options["--screenshots"];

    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        std::fprintf(stderr, "portal_stand_in: no session bus\n");
        return 1;
    }
    if (mode == "portal") {
        const int status = stand_in::RunPortal(bus, options);
        sd_bus_flush_close_unref(bus);
        return status;
    }
    const char* path = "/org/freedesktop/portal/desktop";
    int r = 0;
    const char* name = nullptr;
    if (mode == "backend") {
        r = sd_bus_add_object_vtable(bus, nullptr, path, "org.freedesktop.impl.portal.Access", kAccess, nullptr);
        if (r >= 0 && !g_screenshots.empty())
            r = sd_bus_add_object_vtable(bus, nullptr, path, "org.freedesktop.impl.portal.Screenshot", kScreenshot,
                                         nullptr);
        name = "org.freedesktop.impl.portal.desktop.quarrin";
    } else if (mode == "unanswering") {
        r = sd_bus_add_object_vtable(bus, nullptr, path, "org.freedesktop.portal.Screenshot", kUnanswering, nullptr);
        name = "org.freedesktop.portal.Desktop";
    } else {
        r = -EINVAL;
    }
    if (r >= 0)
        r = sd_bus_request_name(bus, name, 0);
    if (r < 0) {
        std::fprintf(stderr, "portal_stand_in: cannot serve %s: %s\n", mode.c_str(), std::strerror(-r));
        sd_bus_unref(bus);
        return 1;
    }
    for (;;) {
        if (g_slow != nullptr && std::chrono::steady_clock::now() >= g_slowAt) {
            ReplyResponse(g_slow, 0, nullptr);
            sd_bus_message_unref(g_slow);
            g_slow = nullptr;
        }
        r = sd_bus_process(bus, nullptr);
        if (r < 0)
            break;
        const std::uint64_t wait = g_slow == nullptr ? UINT64_MAX : 20000;  // microseconds
        if (r == 0 && sd_bus_wait(bus, wait) < 0)
            break;
    }
    for (sd_bus_message* message : g_unanswered)
        sd_bus_message_unref(message);
    sd_bus_unref(bus);
    return 0;
}
