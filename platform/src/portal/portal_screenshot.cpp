#include "portal/portal_screenshot.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "portal/portal_file_uri.h"

namespace portal {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRequestFolder = "/org/freedesktop/portal/desktop/request";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
constexpr const char* kBus = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";

// What the portal answered on request paths other than ours before its reply said which path is
// ours. The portal is trusted, but not to fill memory.
constexpr std::size_t kMostKeptAnswers = 8;

// How long a stopped or timed-out request may take to send its Close.
constexpr std::chrono::milliseconds kCloseBound{500};

std::chrono::milliseconds g_bound{60000};

struct BusClose {
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;

struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;

struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// A Response signal: (u response, a{sv} results). 0 is success with results["uri"], 1 the
// request was cancelled, anything else ended it some other way (the portal says 2 when it refuses).
struct Answer {
    std::string path;  // the request object it came from
    bool wellFormed = false;
    unsigned response = 2;
    std::string uri;
};

Answer ReadAnswer(sd_bus_message* message)
{
    Answer answer;
    if (const char* path = sd_bus_message_get_path(message))
        answer.path = path;
    if (sd_bus_message_has_signature(message, "ua{sv}") <= 0 || sd_bus_message_read(message, "u", &answer.response) < 0)
        return answer;
    if (sd_bus_message_enter_container(message, 'a', "{sv}") <= 0)
        return answer;
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(message, "s", &key) < 0 || key == nullptr)
            return answer;
        if (std::strcmp(key, "uri") == 0 && sd_bus_message_enter_container(message, 'v', "s") > 0) {
            const char* uri = nullptr;
            if (sd_bus_message_read(message, "s", &uri) >= 0 && uri != nullptr)
                answer.uri = uri;
            sd_bus_message_exit_container(message);
        } else if (sd_bus_message_skip(message, "v") < 0) {
            return answer;
        }
        sd_bus_message_exit_container(message);
    }
    answer.wellFormed = true;
    return answer;
}

bool SentBy(sd_bus_message* message, const std::string& name)
{
    const char* sender = sd_bus_message_get_sender(message);
    return sender != nullptr && !name.empty() && name == sender;
}

// A unique name as the bus gives them (":1.42"): safe to put in a match rule between quotes.
bool IsUniqueName(const std::string& name)
{
    return name.size() > 1 && name[0] == ':' && std::all_of(name.begin() + 1, name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                      c == '_' || c == '-';
           });
}

struct Request {
    sd_bus* bus = nullptr;
    std::string portal;        // the portal's unique name, once looked up
    std::string expectedPath;  // made from our unique name and our token
    std::string path;          // the request object, once the reply names it
    std::vector<Answer> kept;  // answers before the reply
    bool ended = false;
    Failure failure = Failure::NoFailure;
    std::string uri;

    void End(Failure why)
    {
        if (ended)
            return;
        ended = true;
        failure = why;
    }

    void Take(const Answer& answer)
    {
        if (!answer.wellFormed) {
            End(Failure::PortalFailed);
        } else if (answer.response == 0) {
            uri = answer.uri;
            End(uri.empty() ? Failure::UnreadablePicture : Failure::NoFailure);
        } else {
            End(answer.response == 1 ? Failure::Cancelled : Failure::Refused);
        }
    }
};

// The bus's NameOwnerChanged (s name, s old owner, s new owner) for the portal's name: the
// portal we asked has gone. The bus alone sends it; a signal of that name from anyone else is
// not the bus speaking.
int OnNameOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*)
{
    auto* request = static_cast<Request*>(data);
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (!SentBy(message, kBus) || sd_bus_message_read(message, "sss", &name, &before, &after) < 0)
        return 0;
    if (std::strcmp(name, kPortal) == 0 && !request->portal.empty() && request->portal == before)
        request->End(Failure::PortalLeft);
    return 0;
}

// The bus's answer to GetNameOwner: the portal's unique name.
int OnNameOwner(sd_bus_message* reply, void* data, sd_bus_error*)
{
    auto* request = static_cast<Request*>(data);
    if (sd_bus_message_is_method_error(reply, nullptr)) {
        const sd_bus_error* error = sd_bus_message_get_error(reply);
        const bool nobody = sd_bus_error_has_name(error, SD_BUS_ERROR_NAME_HAS_NO_OWNER) ||
                            sd_bus_error_has_name(error, SD_BUS_ERROR_SERVICE_UNKNOWN);
        request->End(nobody || sd_bus_is_ready(request->bus) > 0 ? Failure::NoPortal : Failure::BusLost);
        return 0;
    }
    const char* owner = nullptr;
    if (!SentBy(reply, kBus) || sd_bus_message_read(reply, "s", &owner) < 0 || owner == nullptr ||
        !IsUniqueName(owner)) {
        request->End(Failure::NoPortal);
        return 0;
    }
    request->portal = owner;
    return 0;
}

// The Response signal, from the portal's unique name (the match says so; checked again here) on
// a request path of ours. Taken when it is on the request's path; kept while the reply has not
// yet said which path that is.
int OnResponse(sd_bus_message* message, void* data, sd_bus_error*)
{
    auto* request = static_cast<Request*>(data);
    if (!SentBy(message, request->portal))
        return 0;
    const Answer answer = ReadAnswer(message);
    if (!request->path.empty()) {
        if (answer.path == request->path)
            request->Take(answer);
    } else if (request->kept.size() < kMostKeptAnswers) {
        request->kept.push_back(answer);
    }
    return 0;
}

// An error in answer to the Screenshot call. The portal's own errors say what it thinks; the
// others come from the bus (or from sd-bus when the connection ends) about the portal.
Failure ReplyFailure(const Request& request, sd_bus_message* reply)
{
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    if (SentBy(reply, request.portal)) {
        if (sd_bus_error_has_name(error, SD_BUS_ERROR_UNKNOWN_METHOD) ||
            sd_bus_error_has_name(error, SD_BUS_ERROR_UNKNOWN_INTERFACE) ||
            sd_bus_error_has_name(error, SD_BUS_ERROR_UNKNOWN_OBJECT))
            return Failure::NoPortal;
        if (sd_bus_error_has_name(error, SD_BUS_ERROR_ACCESS_DENIED) ||
            sd_bus_error_has_name(error, "org.freedesktop.portal.Error.NotAllowed"))
            return Failure::Refused;
        // A NoReply error from the portal itself too: it got no answer from the desktop.
        return Failure::PortalFailed;
    }
    if (sd_bus_is_ready(request.bus) <= 0)
        return Failure::BusLost;
    // The call went to the unique name the portal had: nobody has it now, or it went without
    // replying (sd-bus's own timeout is set past the wait's, so a NoReply is the bus's).
    if (sd_bus_error_has_name(error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
        sd_bus_error_has_name(error, SD_BUS_ERROR_NAME_HAS_NO_OWNER) ||
        sd_bus_error_has_name(error, SD_BUS_ERROR_NO_REPLY))
        return Failure::PortalLeft;
    if (sd_bus_error_has_name(error, SD_BUS_ERROR_ACCESS_DENIED))
        return Failure::Refused;
    return Failure::NoPortal;
}

// The reply to the Screenshot call: the request object's path, or an error.
int OnReply(sd_bus_message* reply, void* data, sd_bus_error*)
{
    auto* request = static_cast<Request*>(data);
    if (sd_bus_message_is_method_error(reply, nullptr)) {
        request->End(ReplyFailure(*request, reply));
        return 0;
    }
    // Sent to the portal's unique name, so the bus lets only that name reply.
    const char* path = nullptr;
    if (!SentBy(reply, request->portal) || sd_bus_message_read(reply, "o", &path) < 0 || path == nullptr) {
        request->End(Failure::PortalFailed);
        return 0;
    }
    // Portals older than the handle_token option choose a path of their own, and may have
    // answered on it already.
    request->path = path;
    for (const Answer& answer : request->kept)
        if (answer.path == request->path) {
            request->Take(answer);
            break;
        }
    request->kept.clear();
    return 0;
}

// The part of a request path the portal makes from our unique name: ":1.42" gives "1_42".
std::string SenderPart(const char* unique)
{
    std::string sender = unique[0] == ':' ? unique + 1 : unique;
    std::replace(sender.begin(), sender.end(), '.', '_');
    return sender;
}

Failure FailureOfWait(WaitEnd end, Failure atDeadline)
{
    switch (end) {
    case WaitEnd::Done: return Failure::NoFailure;
    case WaitEnd::Deadline: return atDeadline;
    case WaitEnd::Stopped: return Failure::Stopped;
    case WaitEnd::BusGone: return Failure::BusLost;
    }
    return Failure::BusLost;
}

// Asks the portal to end the request (it closes its dialog then), and gives the message a short
// while to leave, still serving the windows.
void CloseRequest(sd_bus* bus, const Request& request, const WaitFor& wait)
{
    const std::string& path = request.path.empty() ? request.expectedPath : request.path;
    if (sd_bus_call_method_async(bus, nullptr, request.portal.c_str(), path.c_str(), kRequestInterface, "Close",
                                 nullptr, nullptr, "") < 0)
        return;
    WaitFor draining = wait;
    draining.stop = nullptr;
    WaitOnBus(bus, draining, Clock::now() + kCloseBound, [bus] {
        std::uint64_t queued = 0;
        return sd_bus_get_n_queued_write(bus, &queued) < 0 || queued == 0;
    });
}

// The match rules: the bus's word about the portal's name, and the portal's answers on request
// paths of ours.
std::string OwnerChangeRule()
{
    return std::string("type='signal',sender='") + kBus + "',path='" + kBusPath + "',interface='" + kBus +
           "',member='NameOwnerChanged',arg0='" + kPortal + "'";
}

std::string ResponseRule(const std::string& portal, const std::string& sender)
{
    return "type='signal',sender='" + portal + "',interface='" + kRequestInterface +
           "',member='Response',path_namespace='" + kRequestFolder + "/" + sender + "'";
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
    const auto deadline = Clock::now() + wait.bound;
    // Connects and sends the Hello; neither is waited for here.
    sd_bus* opened = nullptr;
    if (sd_bus_open_user(&opened) < 0) {
        answer.failure = Failure::NoSessionBus;
        return answer;
    }
    const Bus bus(opened);
    Request request;
    request.bus = bus.get();

    // The bus answers the Hello, and with it gives us our unique name.
    WaitEnd end = WaitOnBus(bus.get(), wait, deadline, [&] { return sd_bus_is_ready(bus.get()) > 0; });
    if (end != WaitEnd::Done) {
        answer.failure = FailureOfWait(end, Failure::BusSilent);
        return answer;
    }

    // Who the portal is. The watch for its leaving goes first: the bus handles our messages in
    // order, so no change of owner after the lookup goes unseen. A watch the bus refuses ends
    // the connection (sd-bus's default), which the wait sees.
    sd_bus_slot* slot = nullptr;
    int r = sd_bus_add_match_async(bus.get(), &slot, OwnerChangeRule().c_str(), OnNameOwnerChanged, nullptr, &request);
    const Slot ownerWatch(slot);
    slot = nullptr;
    if (r >= 0)
        r = sd_bus_call_method_async(bus.get(), &slot, kBus, kBusPath, kBus, "GetNameOwner", OnNameOwner, &request, "s",
                                     kPortal);
    const Slot lookup(slot);
    slot = nullptr;
    if (r < 0) {
        answer.failure = Failure::BusLost;
        return answer;
    }
    end = WaitOnBus(bus.get(), wait, deadline, [&] { return request.ended || !request.portal.empty(); });
    if (end != WaitEnd::Done || request.ended) {
        answer.failure = end != WaitEnd::Done ? FailureOfWait(end, Failure::BusSilent) : request.failure;
        return answer;
    }

    // The answers are watched for before the call. The request's path is made from our unique
    // name and the token; each connection has a name of its own, so each press its own path.
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus.get(), &unique) < 0 || unique == nullptr) {
        answer.failure = Failure::BusLost;
        return answer;
    }
    const std::string sender = SenderPart(unique);
    const std::string token = "quarrin";
    request.expectedPath = std::string(kRequestFolder) + "/" + sender + "/" + token;
    r = sd_bus_add_match_async(bus.get(), &slot, ResponseRule(request.portal, sender).c_str(), OnResponse, nullptr,
                               &request);
    const Slot responses(slot);
    slot = nullptr;

    // Sent to the portal's unique name: to the portal that was looked up, or to nobody.
    sd_bus_message* made = nullptr;
    if (r >= 0)
        r = sd_bus_message_new_method_call(bus.get(), &made, request.portal.c_str(), kPortalPath,
                                           "org.freedesktop.portal.Screenshot", "Screenshot");
    const Message call(made);
    if (r >= 0)
        r = sd_bus_message_append(call.get(), "sa{sv}", "", 2, "handle_token", "s", token.c_str(), "interactive", "b",
                                  0);
    clock_gettime(CLOCK_REALTIME_COARSE, &answer.requested);
    // sd-bus's own timeout comes well after the wait's, so that a NoReply error is never its.
    const auto callTimeout =
        std::chrono::duration_cast<std::chrono::microseconds>(wait.bound) + std::chrono::minutes(1);
    if (r >= 0)
        r = sd_bus_call_async(bus.get(), &slot, call.get(), OnReply, &request,
                              static_cast<std::uint64_t>(callTimeout.count()));
    const Slot reply(slot);
    if (r < 0) {
        answer.failure = Failure::BusLost;
        return answer;
    }

    end = WaitOnBus(bus.get(), wait, deadline, [&] { return request.ended; });
    if (end != WaitEnd::Done) {
        if (end == WaitEnd::Deadline || end == WaitEnd::Stopped)
            CloseRequest(bus.get(), request, wait);
        answer.failure = FailureOfWait(end, Failure::TimedOut);
        return answer;
    }
    answer.failure = request.failure;
    if (answer.failure == Failure::NoFailure) {
        answer.path = PathOfFileUri(request.uri);
        if (answer.path.empty())
            answer.failure = Failure::UnreadablePicture;
    }
    return answer;
}

}  // namespace portal
