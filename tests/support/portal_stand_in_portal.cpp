// The stand-in as the portal itself: it owns org.freedesktop.portal.Desktop and answers each
// Screenshot call as the test says, well or badly.
//
//   --answer HOW
//     at-once             replies with the request's path, then answers on it with the picture
//     own-path            answers on a path of its own at once, before its reply names that path
//                         (as portals older than the handle_token option may)
//     forged-first        before the portal replies, a second connection of the stand-in sends
//                         the caller an answer on the request's path naming --forge, and a
//                         NameOwnerChanged saying the portal left; then as at-once
//     cancelled           answers 1, as KDE's portal does when there is no Pictures folder
//     refused             answers 2
//     no-uri              answers 0 with no uri
//     malformed           answers with a Response of another signature
//     never               replies and never answers; records a Close of the request
//     when-told           replies, and answers each request still open when the stand-in is sent
//                         SIGUSR1 (the picture is made then, as a person's answer would have it
//                         made); records a Close of the request, which is then never answered
//     silent              never replies
//     leave-before-reply  leaves the bus without replying
//     leave-after-reply   replies, then leaves the bus
//     no-reply-error      replies with the NoReply error, as a portal whose desktop did not answer
//     failed-error        replies with the portal's Failed error
//   --picture WHERE       where the picture goes, as the desktops' portals put it
//     gnome               ~/Pictures/Screenshot.png, or Screenshot-N.png with the first free N
//     kde                 ~/Pictures/Screenshot_YYYYMMDD_HHMMSS.png
//     wlr                 out.png in the temporary folder ($TMPDIR, else /tmp), written over
//     screen              as gnome, of what the X screen (DISPLAY) shows when the answer is made,
//                         as a desktop's portal shows what the monitor shows
//     bomb                ~/Pictures/bomb.png: 8900 x 8900 pixels (79 million) in a few kilobytes
//     small               ~/Pictures/small.png, 50 x 50
//     garbage             ~/Pictures/garbage.png, 200 bytes that are no PNG
//     given               none made: the answer names --given FILE as it is
//   --size WxH            the picture's size (the pattern of portal_picture_pattern.h); 1024x768;
//                         a picture of the screen has the screen's
//
// Each call is recorded: "asked: TOKEN", "picture: FILE", "forged: PATH", "replied: PATH",
// "closed: PATH".

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <list>
#include <vector>

#include "portal_picture_pattern.h"
#include "portal_stand_in.h"

namespace stand_in {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRequestFolder = "/org/freedesktop/portal/desktop/request";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

// A request that stays open until it is answered later or closed: its object, where Close is called.
struct OpenRequest {
    std::string caller;
    std::string path;
    bool closed = false;
    bool answered = false;
};

struct Portal {
    sd_bus* bus = nullptr;
    std::string answer;
    std::string picture;
    std::string forge;
    std::string given;
    int width = 1024, height = 768;
    int ownPaths = 0;
    bool leave = false;
    std::vector<sd_bus_message*> unanswered;  // kept so that no reply is ever sent
    std::list<OpenRequest> open;              // the requests of "never" and "when-told"
};

Portal g_portal;
volatile std::sig_atomic_t g_told = 0;  // SIGUSR1 came: answer the open requests

std::string Home()
{
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "/nonexistent";
}

bool Exists(const std::string& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

bool WritePixels(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

bool WritePattern(const std::string& path, int width, int height)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = 0xff000000u | testing_portal::PortalPattern(x, y);
    return WritePixels(path, width, height, pixels);
}

// What the X screen shows now, every window on it included, as opaque B, G, R, A pixels. Only the
// 24-bit true-colour screens the tests run.
bool WriteScreen(const std::string& path)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    const Visual* visual = DefaultVisual(display, screen);
    XImage* shot = visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff
                       ? XGetImage(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), AllPlanes, ZPixmap)
                       : nullptr;
    bool written = false;
    if (shot != nullptr) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] =
                    0xff000000u | static_cast<std::uint32_t>(XGetPixel(shot, x, y) & 0xffffff);
        XDestroyImage(shot);
        written = WritePixels(path, width, height, pixels);
    }
    XCloseDisplay(display);
    return written;
}

// Where the temporary folder is, as a program that writes its files there finds it.
std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// A one-bit grey picture of zeros, row by row: 79 million pixels in a few kilobytes, which a
// reader that believes its header decodes into 316 MB.
bool WriteBomb(const std::string& path)
{
    constexpr png_uint_32 kSide = 8900;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row((kSide + 7) / 8, 0);
    bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, kSide, kSide, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        for (png_uint_32 y = 0; y < kSide; ++y)
            png_write_row(png, row.data());
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

// The picture for one answer, where --picture says; empty when it cannot be made.
std::string MakePicture()
{
    const std::string pictures = Home() + "/Pictures";
    mkdir(pictures.c_str(), 0700);
    std::string path;
    if (g_portal.picture == "gnome" || g_portal.picture == "screen") {
        path = pictures + "/Screenshot.png";
        for (int n = 1; Exists(path); ++n)
            path = pictures + "/Screenshot-" + std::to_string(n) + ".png";
        if (g_portal.picture == "screen") {
            if (!WriteScreen(path))
                return {};
            Record("picture: " + path);
            return path;
        }
    } else if (g_portal.picture == "kde") {
        char stamp[32];
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
        path = pictures + "/Screenshot_" + stamp + ".png";
    } else if (g_portal.picture == "wlr") {
        path = TemporaryFolder() + "/out.png";
    } else if (g_portal.picture == "bomb") {
        path = pictures + "/bomb.png";
        if (!WriteBomb(path))
            return {};
        Record("picture: " + path);
        return path;
    } else if (g_portal.picture == "garbage") {
        path = pictures + "/garbage.png";
        FILE* file = std::fopen(path.c_str(), "wb");
        const std::vector<char> junk(200, 0x5a);
        const bool written = file != nullptr && std::fwrite(junk.data(), 1, junk.size(), file) == junk.size();
        if (file == nullptr || std::fclose(file) != 0 || !written)
            return {};
        Record("picture: " + path);
        return path;
    } else if (g_portal.picture == "given") {
        return g_portal.given;
    } else if (g_portal.picture == "small") {
        path = pictures + "/small.png";
        if (!WritePattern(path, 50, 50))
            return {};
        Record("picture: " + path);
        return path;
    } else {
        return {};
    }
    if (!WritePattern(path, g_portal.width, g_portal.height))
        return {};
    Record("picture: " + path);
    return path;
}

// A Response signal to the caller alone, as the portal sends it: (u response, a{sv} results).
int SendResponse(sd_bus* bus, const std::string& to, const std::string& path, unsigned response,
                 const std::string& file, bool malformed = false)
{
    sd_bus_message* signal = nullptr;
    int r = sd_bus_message_new_signal(bus, &signal, path.c_str(), kRequestInterface, "Response");
    if (r >= 0)
        r = sd_bus_message_set_destination(signal, to.c_str());
    if (r >= 0 && malformed)
        r = sd_bus_message_append(signal, "s", "not an answer");
    else if (r >= 0 && file.empty())
        r = sd_bus_message_append(signal, "ua{sv}", response, 0);
    else if (r >= 0)
        r = sd_bus_message_append(signal, "ua{sv}", response, 1, "uri", "s", ("file://" + file).c_str());
    if (r >= 0)
        r = sd_bus_send(bus, signal, nullptr);
    sd_bus_message_unref(signal);
    return r;
}

// Another program on the bus, which knows the request's path (it is made from the caller's name
// and token): its answer and its word that the portal left reach the caller before the portal's.
void Forge(const std::string& caller, const std::string& path)
{
    sd_bus* forger = nullptr;
    if (sd_bus_open_user(&forger) < 0)
        return;
    const char* portal = nullptr;
    sd_bus_get_unique_name(g_portal.bus, &portal);
    SendResponse(forger, caller, path, 0, g_portal.forge);
    sd_bus_message* signal = nullptr;
    if (sd_bus_message_new_signal(forger, &signal, "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameOwnerChanged") >= 0 &&
        sd_bus_message_set_destination(signal, caller.c_str()) >= 0 &&
        sd_bus_message_append(signal, "sss", kPortalName, portal != nullptr ? portal : "", "") >= 0)
        sd_bus_send(forger, signal, nullptr);
    sd_bus_message_unref(signal);
    // A round trip: the bus has passed both on to the caller before the portal says anything.
    sd_bus_call_method(forger, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
                       nullptr, nullptr, "");
    Record("forged: " + path);
    sd_bus_flush_close_unref(forger);
}

int CloseRequest(sd_bus_message* call, void* data, sd_bus_error*)
{
    auto* request = static_cast<OpenRequest*>(data);
    request->closed = true;
    Record("closed: " + request->path);
    return sd_bus_reply_method_return(call, "");
}

const sd_bus_vtable kRequest[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Close", "", "", CloseRequest, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

std::string HandleToken(sd_bus_message* call)
{
    std::string token;
    const char* parent = nullptr;
    if (sd_bus_message_read(call, "s", &parent) < 0 || sd_bus_message_enter_container(call, 'a', "{sv}") <= 0)
        return token;
    while (sd_bus_message_enter_container(call, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(call, "s", &key) < 0)
            break;
        const char* value = nullptr;
        if (std::strcmp(key, "handle_token") == 0 && sd_bus_message_read(call, "v", "s", &value) >= 0)
            token = value;
        else
            sd_bus_message_skip(call, "v");
        sd_bus_message_exit_container(call);
    }
    return token;
}

int ReplyPath(sd_bus_message* call, const std::string& path)
{
    Record("replied: " + path);
    return sd_bus_reply_method_return(call, "o", path.c_str());
}

int Screenshot(sd_bus_message* call, void*, sd_bus_error*)
{
    const std::string caller = sd_bus_message_get_sender(call);
    const std::string token = HandleToken(call);
    Record("asked: " + token);
    std::string sender = caller.substr(1);
    for (char& c : sender)
        c = c == '.' ? '_' : c;
    std::string path = std::string(kRequestFolder) + "/" + sender + "/" + token;
    const std::string& answer = g_portal.answer;

    if (answer == "silent" || answer == "leave-before-reply") {
        g_portal.unanswered.push_back(sd_bus_message_ref(call));
        g_portal.leave = answer == "leave-before-reply";
        return 1;
    }
    if (answer == "no-reply-error")
        return sd_bus_reply_method_errorf(call, SD_BUS_ERROR_NO_REPLY, "The desktop did not answer the portal");
    if (answer == "failed-error")
        return sd_bus_reply_method_errorf(call, "org.freedesktop.portal.Error.Failed", "Screenshot failed");
    if (answer == "own-path") {
        path = std::string(kRequestFolder) + "/" + sender + "/own" + std::to_string(++g_portal.ownPaths);
        const std::string picture = MakePicture();
        SendResponse(g_portal.bus, caller, path, picture.empty() ? 2 : 0, picture);
        return ReplyPath(call, path);
    }
    if (answer == "forged-first")
        Forge(caller, path);
    const bool later = answer == "never" || answer == "when-told";
    if (later) {
        g_portal.open.push_back(OpenRequest{caller, path});
        sd_bus_add_object_vtable(g_portal.bus, nullptr, path.c_str(), kRequestInterface, kRequest,
                                 &g_portal.open.back());
    }
    const int r = ReplyPath(call, path);
    if (r < 0 || later)
        return r;
    if (answer == "leave-after-reply") {
        g_portal.leave = true;
        return r;
    }
    if (answer == "cancelled")
        return SendResponse(g_portal.bus, caller, path, 1, {});
    if (answer == "refused")
        return SendResponse(g_portal.bus, caller, path, 2, {});
    if (answer == "no-uri")
        return SendResponse(g_portal.bus, caller, path, 0, {});
    if (answer == "malformed")
        return SendResponse(g_portal.bus, caller, path, 0, {}, true);
    const std::string picture = MakePicture();
    return SendResponse(g_portal.bus, caller, path, picture.empty() ? 2 : 0, picture);
}

// The test has said to answer: every request of "when-told" still open gets its picture.
void AnswerOpenRequests()
{
    if (g_portal.answer != "when-told")
        return;
    for (OpenRequest& request : g_portal.open) {
        if (request.closed || request.answered)
            continue;
        request.answered = true;
        const std::string picture = MakePicture();
        SendResponse(g_portal.bus, request.caller, request.path, picture.empty() ? 2 : 0, picture);
    }
}

void OnTold(int)
{
    g_told = 1;
}

int Version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    return sd_bus_message_append(reply, "u", 1u);
}

const sd_bus_vtable kScreenshot[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Screenshot", "sa{sv}", "o", Screenshot, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("version", "u", Version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

std::string Option(const std::map<std::string, std::string>& options, const char* name, const char* otherwise)
{
    const auto found = options.find(name);
    return found != options.end() ? found->second : otherwise;
}

}  // namespace

int RunPortal(sd_bus* bus, const std::map<std::string, std::string>& options)
{
    g_portal.bus = bus;
    g_portal.answer = Option(options, "--answer", "at-once");
    g_portal.picture = Option(options, "--picture", "gnome");
    g_portal.forge = Option(options, "--forge", "");
    g_portal.given = Option(options, "--given", "");
    if (std::sscanf(Option(options, "--size", "1024x768").c_str(), "%dx%d", &g_portal.width, &g_portal.height) != 2)
        return 2;
    int r =
        sd_bus_add_object_vtable(bus, nullptr, kPortalPath, "org.freedesktop.portal.Screenshot", kScreenshot, nullptr);
    if (r >= 0)
        r = sd_bus_request_name(bus, kPortalName, 0);
    if (r < 0) {
        std::fprintf(stderr, "portal_stand_in: cannot be the portal: %s\n", std::strerror(-r));
        return 1;
    }
    // Told by a signal, which cuts the wait short; a signal that comes just before the wait
    // starts is seen at the latest when the wait's tenth of a second is over.
    struct sigaction told {};
    told.sa_handler = OnTold;
    sigemptyset(&told.sa_mask);
    sigaction(SIGUSR1, &told, nullptr);
    while (!g_portal.leave) {
        if (g_told != 0) {
            g_told = 0;
            AnswerOpenRequests();
        }
        r = sd_bus_process(bus, nullptr);
        if (r < 0)
            break;
        if (r > 0)
            continue;
        r = sd_bus_wait(bus, 100000);
        if (r < 0 && r != -EINTR)
            break;
    }
    // Leaving: what was never answered goes with the connection.
    for (sd_bus_message* message : g_portal.unanswered)
        sd_bus_message_unref(message);
    return 0;
}

}  // namespace stand_in
