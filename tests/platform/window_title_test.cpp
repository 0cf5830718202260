// A top-level window's title as the window manager reads it: WM_NAME and WM_ICON_NAME, which
// managers that know nothing of _NET_WM_NAME show, hold every character of it, whatever the C
// library's locale (the program sets none, so it runs in "C").

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <cstring>
#include <string>

#include "one_xvfb_server.h"
#include "platform_pump.h"
#include "win/gdi.h"
#include "win/window.h"
#include "winapi/windows/window_record.h"
#include "x11_probe.h"

namespace {

testing::Environment* const g_server = testing::AddGlobalTestEnvironment(new testing_x11::OneXvfbServer);

// ISO 8859-1 bytes as UTF-8: each byte is the code point of the same number.
std::string Latin1ToUtf8(const std::string& latin1)
{
    std::string utf8;
    for (unsigned char byte : latin1) {
        if (byte < 0x80) {
            utf8 += static_cast<char>(byte);
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// The text of a property of type STRING (ISO 8859-1) or UTF8_STRING, as UTF-8: the two that a
// reader decodes without a table of national character sets. For another type, its name in angle
// brackets and the bytes, which no title equals.
std::string TextOf(const testing_x11::Probe& probe, Window window, Atom property)
{
    XTextProperty text{};
    if (XGetTextProperty(probe.Connection(), window, &text, property) == 0)
        return "<not set>";
    std::string value(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
    if (text.format != 8)
        return "<format " + std::to_string(text.format) + ">";
    if (text.encoding == XA_STRING)
        return Latin1ToUtf8(value);
    if (text.encoding == probe.AtomOf("UTF8_STRING"))
        return value;
    char* name = XGetAtomName(probe.Connection(), text.encoding);
    const std::string shown = "<" + std::string(name != nullptr ? name : "?") + "> " + value;
    if (name != nullptr)
        XFree(name);
    return shown;
}

struct TitleCase {
    const char* name;
    const char* title;  // UTF-8
};

const TitleCase kTitles[] = {
    {"Ascii", "Quarrin"},
    {"Latin1", "Mischung \xC3\xBC\xC3\xA9"},                                              // "Mischung üé"
    {"BeyondLatin1", "Mischung \xC3\xBC\xC3\xA9 \xE2\x80\x93 \xE6\xB7\xB7\xE5\x90\x88"},  // "Mischung üé – 混合"
    {"Empty", ""},
};

TEST(WindowTitle, WmNameAndWmIconNameHoldEveryCharacterInTheCLocale)
{
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C") << "the test means the C locale";
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "QuarrinTitledWindow";
    windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    ASSERT_TRUE(RegisterClassA(&windowClass));
    testing_x11::Probe probe;
    // Each title as a window is made with it, and as SetWindowText gives it to one made with another.
    for (const TitleCase& c : kTitles)
        for (const bool setLater : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (setLater ? ", set later" : ", made with it"));
            HWND window = CreateWindowExA(0, "QuarrinTitledWindow", setLater ? "Quarrin" : c.title, WS_POPUP, 10, 10,
                                          120, 60, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(window, nullptr);
            if (setLater) {
                ASSERT_TRUE(SetWindowTextA(window, c.title));
            }
            testing_x11::PumpPending();
            const Window client = LiveWindow(window)->xwindow;
            EXPECT_EQ(TextOf(probe, client, XA_WM_NAME), c.title);
            EXPECT_EQ(TextOf(probe, client, XA_WM_ICON_NAME), c.title);
            EXPECT_EQ(probe.NameOf(client), c.title);
            EXPECT_TRUE(DestroyWindow(window));
        }
}

}  // namespace
