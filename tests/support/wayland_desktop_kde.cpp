// KDE Plasma headless: kwin_wayland on its virtual back end with its XWayland, the portal with
// KDE's back end, and KWin's own screenshot interface, which reads what the outputs show.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "wayland_desktop.h"

namespace testing_wayland {

namespace {

using testing_support::ChildOptions;

// QImage's formats KWin sends: 32-bit words 0xAARRGGBB (alpha ignored, straight or premultiplied:
// the outputs are opaque).
constexpr int kFormatRgb32 = 4, kFormatArgb32 = 5, kFormatArgb32Premultiplied = 6;

// A number of the results, sent as u or i; false for anything else, which is then left unread.
bool ReadNumber(sd_bus_message* value, const std::string& type, long long& number)
{
    // The type passed in is the signature of the variant's contents, and each read opens the
    // variant with that same type. Widening to long long keeps every u value positive: 4294967295
    // stays that number rather than turning into -1.
    if (type == "u") {
        unsigned u = 0;
        if (sd_bus_message_read(value, "v", "u", &u) < 0)
            return false;
        number = u;
        return true;
    }
    if (type == "i") {
        int i = 0;
        if (sd_bus_message_read(value, "v", "i", &i) < 0)
            return false;
        number = i;
        return true;
    }
    return false;
}

// The defaults stand for "not sent": a width or height of 0, or a format of -1, fails the checks
// in CaptureWithKWin, so a reply that lacks one of those keys yields no picture.
struct RawPicture {
    long long width = 0, height = 0, stride = 0, format = -1;
};

// The results of a capture: the type, size, stride and format of the raw pixels sent on the pipe.
bool ReadResults(sd_bus_message* reply, RawPicture& picture)
{
    if (sd_bus_message_enter_container(reply, 'a', "{sv}") < 0)
        return false;
    // Entering an entry returns 0 at the end of the array, which ends the loop. Each entry has to
    // be read or skipped to its end before it can be left.
    while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
        const char* key = nullptr;
        const char* type = nullptr;
        // Peeking gives the signature inside the variant without moving the read position, so the
        // value can still be read or skipped below.
        if (sd_bus_message_read(reply, "s", &key) < 0 || sd_bus_message_peek_type(reply, nullptr, &type) < 0)
            return false;
        const std::string name = key;
        long long number = 0;
        const bool numeric = ReadNumber(reply, type, number);
        // Values of other types, such as a string, are stepped over here; otherwise leaving the
        // entry would fail with the value unread.
        if (!numeric && sd_bus_message_skip(reply, "v") < 0)
            return false;
        if (numeric && name == "width")
            picture.width = number;
        else if (numeric && name == "height")
            picture.height = number;
        else if (numeric && name == "stride")
            picture.stride = number;
        else if (numeric && name == "format")
            picture.format = number;
        if (sd_bus_message_exit_container(reply) < 0)
            return false;
    }
    return sd_bus_message_exit_container(reply) >= 0;
}

}  // namespace

bool WaylandDesktop::StartKde(const DesktopOptions& options, std::string& why)
{
    // Debian's kwin_wayland carries a file capability (cap_sys_resource, to raise its limits);
    // where the bounding set lacks it, as in a container, exec refuses it. A copy has none.
    const std::string kwin = m_folder + "/kwin_wayland";
    std::error_code error;
    std::filesystem::copy_file("/usr/bin/kwin_wayland", kwin, error);
    if (error) {
        why = "kwin_wayland is not installed (kwin-wayland)";
        return false;
    }
    // KWin starts the programs it is given once its XWayland is up, telling them where it is.
    const std::string told = m_folder + "/kwin-display";
    const std::string script = m_folder + "/tell-display.sh";
    // The shell expands the two variables when KWin runs the script. The line is written to a side
    // file and then renamed within the same folder, which is atomic, so the poll below sees either
    // no file or the whole line.
    if (!WriteText(script, "printf '%s %s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > '" + told + ".part' && mv '" + told +
                               ".part' '" + told + "'\n")) {
        why = "cannot write the script that tells where KWin's XWayland is";
        return false;
    }
    m_wayland = "wayland-0";
    ChildOptions child;
    child.environment = SessionEnvironment();
    child.environment.insert(
        child.environment.end(),
        {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""}, {"XAUTHORITY", ""}, {"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS", "1"}});
    child.log = m_compositorLog = m_folder + "/kwin.log";
    // The last argument is one string holding a whole command, the program KWin is to start. Width
    // and height apply to each output.
    const pid_t pid = testing_support::SpawnChild(
        {kwin, "--virtual", "--xwayland", "--socket", m_wayland, "--width", std::to_string(options.width), "--height",
         std::to_string(options.height), "--output-count", std::to_string(options.outputs), "sh " + script},
        child);
    if (pid < 0) {
        why = "cannot start kwin_wayland";
        return false;
    }
    // Recorded before any wait, so that a start-up that fails further down still leaves the
    // process among those to be stopped.
    m_children.push_back(pid);
    m_compositor = pid;
    std::string line;
    const bool toldDisplay = PollUntil(
        [&] {
            std::ifstream file(told);
            return static_cast<bool>(std::getline(file, line)) && !line.empty();
        },
        pid, m_deadline);
    // Split at the first space, so the authority path may hold spaces itself: ":1 /tmp/a b" gives
    // ":1" and "/tmp/a b". A line that starts with the space means DISPLAY was empty and counts as
    // a failure; an empty XAUTHORITY is accepted.
    const std::size_t space = line.find(' ');
    if (!toldDisplay || space == 0 || space == std::string::npos) {
        why = Stopped("kwin_wayland did not start its XWayland", child.log);
        return false;
    }
    m_display = line.substr(0, space);
    m_xauthority = line.substr(space + 1);
    if (!UseXWayland(pid, why))
        return false;
    // CaptureWithKWin calls this name, so the desktop counts as started only once it is owned.
    if (!WaitForName("org.kde.KWin.ScreenShot2", pid)) {
        why = Stopped("KWin offers no screenshots", child.log);
        return false;
    }
    return true;
}

bool WaylandDesktop::StartKdePortal(std::string& why)
{
    std::error_code error;
    std::filesystem::copy_file("/usr/share/xdg-desktop-portal/portals/kde.portal", m_folder + "/portals/kde.portal",
                               error);
    if (error) {
        why = "the KDE portal back end is not installed (xdg-desktop-portal-kde)";
        return false;
    }
    // The chain stops at the first daemon that fails, with its reason in why. The permission store
    // and the back end own their names before the portal that uses them is started.
    return StartDaemon({"/usr/libexec/xdg-permission-store", "--replace"}, "permission-store",
                       "org.freedesktop.impl.portal.PermissionStore", {}, why) &&
           StartDaemon({"/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde"}, "portal-kde",
                       "org.freedesktop.impl.portal.desktop.kde", {{"QT_QPA_PLATFORM", "wayland"}}, why) &&
           StartDaemon({"/usr/libexec/xdg-desktop-portal", "--replace"}, "portal", "org.freedesktop.portal.Desktop", {},
                       why) &&
           OfferScreenshots(why);
}

// Hands KWin the write end of a pipe, collects the raw pixels from the read end and their
// description from the reply, then repacks the rows without padding. Every failure returns an
// empty block. Unlike the reader for GNOME, the connection is opened anew for each capture.
testing_x11::Block WaylandDesktop::CaptureWithKWin() const
{
    testing_x11::Block block;
    const BusConnection bus = OpenBus(m_bus);
    int pipeFds[2];
    if (bus == nullptr || pipe2(pipeFds, O_CLOEXEC) != 0)
        return block;
    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(bus.get(), &call, "org.kde.KWin.ScreenShot2", "/org/kde/KWin/ScreenShot2",
                                           "org.kde.KWin.ScreenShot2", "CaptureWorkspace");
    if (r >= 0)
        r = sd_bus_message_append(call, "a{sv}", 2, "include-cursor", "b", 0, "native-resolution", "b", 1);
    if (r >= 0)
        r = sd_bus_message_append(call, "h", pipeFds[1]);
    // The pixels come on the pipe while the reply is on its way: both are waited for together, so
    // that a full pipe never holds KWin up.
    sd_bus_slot* slot = nullptr;
    sd_bus_message* reply = nullptr;
    bool answered = false;
    // The callback only borrows the message, so it takes a reference to keep the reply after it
    // returns. It writes through the address of a local variable, so the slot must be released
    // before this method ends.
    if (r >= 0)
        r = sd_bus_call_async(
            bus.get(), &slot, call,
            [](sd_bus_message* message, void* data, sd_bus_error*) {
                *static_cast<sd_bus_message**>(data) = sd_bus_message_ref(message);
                return 0;
            },
            &reply, 10'000'000);
    // The message holds its own duplicate of the write end. Both that and ours have to go, since
    // the read end reports its end only when no write end is left open.
    sd_bus_message_unref(call);
    close(pipeFds[1]);
    std::vector<unsigned char> bytes;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (r >= 0 && !(ended && answered) && std::chrono::steady_clock::now() < deadline) {
        while (!answered && sd_bus_process(bus.get(), nullptr) > 0)
            answered = reply != nullptr;
        answered = reply != nullptr;
        // Poll ignores a descriptor of -1. Without that, a pipe whose writer has gone would report
        // a hang-up at once on every round, and the loop would spin until the reply came. The 100
        // ms limit lets the deadline be checked.
        pollfd waitFor[2] = {{sd_bus_get_fd(bus.get()), static_cast<short>(sd_bus_get_events(bus.get())), 0},
                             {ended ? -1 : pipeFds[0], POLLIN, 0}};
        if (poll(waitFor, 2, 100) < 0 && errno != EINTR)
            break;
        // When the writer closes an already drained pipe, only the hang-up is reported; the read
        // then returns 0 and marks the end.
        if (!ended && (waitFor[1].revents & (POLLIN | POLLHUP)) != 0) {
            unsigned char chunk[65536];
            const ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
            if (got > 0)
                bytes.insert(bytes.end(), chunk, chunk + got);
            else if (got == 0 || errno != EINTR)
                ended = true;
        }
    }
    close(pipeFds[0]);
    // Drops the pending call if no reply came, so the callback cannot run any more.
    sd_bus_slot_unref(slot);
    RawPicture picture;
    const bool described =
        reply != nullptr && !sd_bus_message_is_method_error(reply, nullptr) && ReadResults(reply, picture);
    sd_bus_message_unref(reply);
    const bool known = picture.format == kFormatRgb32 || picture.format == kFormatArgb32 ||
                       picture.format == kFormatArgb32Premultiplied;
    // Rows may be padded, so the stride may exceed four bytes a pixel but not fall below. At
    // 1024x768 with a stride of 4096, 3145728 bytes must have arrived; a transfer cut short by the
    // deadline is refused here, before the copy could read past the buffer.
    if (!described || !known || picture.width <= 0 || picture.height <= 0 || picture.stride < picture.width * 4 ||
        static_cast<long long>(bytes.size()) < picture.stride * picture.height)
        return block;
    block.width = static_cast<int>(picture.width);
    block.height = static_cast<int>(picture.height);
    block.pixels.resize(static_cast<std::size_t>(block.width) * static_cast<std::size_t>(block.height));
    for (int y = 0; y < block.height; ++y)
        for (int x = 0; x < block.width; ++x) {
            // Rows are found by stride, not width: with a stride of 4096, pixel x 3 of row 2
            // starts at byte 8204. Copying the bytes avoids reading a word through a pointer to
            // unsigned char data.
            std::uint32_t word = 0;
            std::memcpy(&word, bytes.data() + y * picture.stride + x * 4, 4);
            // Clears the alpha byte, as Capture promises: 0xff336699 becomes 0x00336699.
            block.pixels[static_cast<std::size_t>(y * block.width + x)] = word & 0x00ffffffu;
        }
    return block;
}

}  // namespace testing_wayland
