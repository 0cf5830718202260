#include "portal/portal_screenshot.h"

#include <poll.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace portal {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

std::chrono::milliseconds g_bound{60000};

struct Request {
    bool answered = false;  // the Response signal, or a failed call
    Failure failure = Failure::NoFailure;
    std::string uri;
    std::string path;  // the request object the Response comes from
    sd_bus_slot* response = nullptr;
};

// Percent-decodes a file URI of an absolute local path; empty for anything else.
std::string PathOfFileUri(const std::string& uri)
{
    std::string rest;
    if (uri.rfind("file:///", 0) == 0)
        rest = uri.substr(7);
    else if (uri.rfind("file://localhost/", 0) == 0)
        rest = uri.substr(16);
    else
        return {};
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '?' || c == '#')
            return {};
        if (c != '%') {
            path += c;
            continue;
        }
        if (i + 2 >= rest.size())
            return {};
        auto hex = [](char h) {
            return h >= '0' && h <= '9'   ? h - '0'
                   : h >= 'a' && h <= 'f' ? h - 'a' + 10
                   : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                          : -1;
        };
        const int high = hex(rest[i + 1]);
        const int low = hex(rest[i + 2]);
        if (high < 0 || low < 0)
            return {};
        const char decoded = static_cast<char>(high * 16 + low);
        if (decoded == '\0')
            return {};
        path += decoded;
        i += 2;
    }
    return path;
}

// The Response signal: (u response, a{sv} results). 0 is success with results["uri"], 1 the user
// cancelled, anything else ended the request some other way (the portal says 2 when it refuses).
int OnResponse(sd_bus_message* message, void* data, sd_bus_error*)
{
    auto* request = static_cast<Request*>(data);
    unsigned response = 2;
    if (sd_bus_message_read(message, "u", &response) < 0) {
        request->answered = true;
        request->failure = Failure::Refused;
        return 0;
    }
    if (response == 0 && sd_bus_message_enter_container(message, 'a', "{sv}") > 0) {
        while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
            const char* key = nullptr;
            if (sd_bus_message_read(message, "s", &key) < 0)
                break;
            if (std::strcmp(key, "uri") == 0 && sd_bus_message_enter_container(message, 'v', "s") > 0) {
                const char* uri = nullptr;
                if (sd_bus_message_read(message, "s", &uri) >= 0 && uri != nullptr)
                    request->uri = uri;
                sd_bus_message_exit_container(message);
            } else if (sd_bus_message_skip(message, "v") < 0) {
                break;
            }
            sd_bus_message_exit_container(message);
        }
    }
    request->answered = true;
    request->failure = response == 0   ? (request->uri.empty() ? Failure::UnreadablePicture : Failure::NoFailure)
                       : response == 1 ? Failure::Cancelled
                                       : Failure::Refused;
    return 0;
}

int WatchResponse(sd_bus* bus, Request& request)
{
    sd_bus_slot_unref(request.response);
    request.response = nullptr;
    return sd_bus_match_signal(bus, &request.response, nullptr, request.path.c_str(), "org.freedesktop.portal.Request",
                               "Response", OnResponse, &request);
}

struct Call {
    Request* request;
    sd_bus* bus;
};

// The reply to the Screenshot call: the request object's path, or an error.
int OnReply(sd_bus_message* reply, void* data, sd_bus_error*)
{
    auto* call = static_cast<Call*>(data);
    Request& request = *call->request;
    if (sd_bus_message_is_method_error(reply, nullptr)) {
        const sd_bus_error* error = sd_bus_message_get_error(reply);
        const bool noAnswer =
            sd_bus_error_has_name(error, SD_BUS_ERROR_NO_REPLY) || sd_bus_error_has_name(error, SD_BUS_ERROR_TIMEOUT);
        request.answered = true;
        request.failure = noAnswer ? Failure::TimedOut : Failure::NoPortal;
        return 0;
    }
    const char* path = nullptr;
    if (sd_bus_message_read(reply, "o", &path) < 0 || path == nullptr) {
        request.answered = true;
        request.failure = Failure::NoPortal;
        return 0;
    }
    // Portals older than the handle_token option choose a path of their own.
    if (request.path != path && !request.answered) {
        request.path = path;
        if (WatchResponse(call->bus, request) < 0) {
            request.answered = true;
            request.failure = Failure::NoPortal;
        }
    }
    return 0;
}

// The request object's path is known before the call: the portal makes it from our unique name
// and the handle_token we give, so the Response signal is watched for before it can come.
std::string RequestPath(sd_bus* bus, const std::string& token)
{
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus, &unique) < 0 || unique == nullptr)
        return {};
    std::string sender = unique[0] == ':' ? unique + 1 : unique;
    std::replace(sender.begin(), sender.end(), '.', '_');
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// Waits for the request's end, serving the display meanwhile. False when the bound ran out.
bool Wait(sd_bus* bus, const Request& request, const WaitFor& wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait.bound;
    for (;;) {
        int r = 0;
        while ((r = sd_bus_process(bus, nullptr)) > 0 && !request.answered) {
        }
        if (request.answered)
            return true;
        if (r < 0)
            return true;  // the bus went away: the caller sees no answer
        if (wait.serve)
            wait.serve();
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        std::uint64_t busTimeout = 0;
        if (sd_bus_get_timeout(bus, &busTimeout) > 0 && busTimeout != UINT64_MAX) {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            const std::uint64_t nowUs = static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + ts.tv_nsec / 1000;
            const long long busLeft = busTimeout > nowUs ? static_cast<long long>((busTimeout - nowUs) / 1000 + 1) : 0;
            left = std::min<long long>(left, busLeft);
        }
        const int busFd = sd_bus_get_fd(bus);
        const int busEvents = sd_bus_get_events(bus);
        if (busFd < 0 || busEvents < 0)
            return true;  // the bus went away: the caller sees no answer
        pollfd fds[2] = {{busFd, static_cast<short>(busEvents), 0}, {wait.displayFd, POLLIN, 0}};
        const nfds_t count = wait.displayFd >= 0 ? 2 : 1;
        if (poll(fds, count, static_cast<int>(std::min<long long>(left, 1000000))) < 0 && errno != EINTR)
            return false;
    }
}

}  // namespace

std::chrono::milliseconds AnswerBound()
{
    return g_bound;
}

void SetAnswerBound(std::chrono::milliseconds bound)
{
    g_bound = bound;
}

ScreenshotAnswer TakeScreenshot(const WaitFor& wait)
{
    ScreenshotAnswer answer;
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        answer.failure = Failure::NoSessionBus;
        return answer;
    }
    // Each request of the process gets its own token, and so its own request object.
    static unsigned s_requests = 0;
    const std::string token = "quarrin" + std::to_string(++s_requests);
    Request request;
    Call call{&request, bus};
    sd_bus_slot* callSlot = nullptr;
    int r = sd_bus_set_method_call_timeout(bus, static_cast<std::uint64_t>(wait.bound.count()) * 1000u);
    if (r >= 0) {
        request.path = RequestPath(bus, token);
        r = request.path.empty() ? -ECONNREFUSED : WatchResponse(bus, request);
    }
    if (r >= 0) {
        sd_bus_message* message = nullptr;
        r = sd_bus_message_new_method_call(bus, &message, kPortal, kPortalPath, "org.freedesktop.portal.Screenshot",
                                           "Screenshot");
        if (r >= 0)
            r = sd_bus_message_append(message, "sa{sv}", "", 2, "handle_token", "s", token.c_str(), "interactive", "b",
                                      0);
        if (r >= 0)
            r = sd_bus_call_async(bus, &callSlot, message, OnReply, &call, 0);
        sd_bus_message_unref(message);
    }
    if (r < 0) {
        answer.failure = Failure::NoSessionBus;
    } else if (!Wait(bus, request, wait)) {
        answer.failure = Failure::TimedOut;
        // The portal closes its dialog when the request is closed.
        sd_bus_call_method_async(bus, nullptr, kPortal, request.path.c_str(), "org.freedesktop.portal.Request", "Close",
                                 nullptr, nullptr, "");
        sd_bus_flush(bus);
    } else if (!request.answered) {
        answer.failure = Failure::NoSessionBus;
    } else if (request.failure != Failure::NoFailure) {
        answer.failure = request.failure;
    } else {
        answer.path = PathOfFileUri(request.uri);
        if (answer.path.empty())
            answer.failure = Failure::UnreadablePicture;
    }
    sd_bus_slot_unref(callSlot);
    sd_bus_slot_unref(request.response);
    sd_bus_flush_close_unref(bus);
    return answer;
}

}  // namespace portal
