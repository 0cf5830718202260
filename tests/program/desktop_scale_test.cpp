// The real executable on a desktop scaled by Xft.dpi in the X resources, each time beside the same
// program on a desktop of 96 dpi: every measurement at the scaled desktop is compared with the one
// the program gives at 96 dpi, on a server of its own, in the same test.

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "program_process.h"
#include "program_screen.h"
#include "tga_file.h"
#include "x11_probe.h"
#include "xvfb_server.h"

// Where GoogleTest finds them for the probe's geometries.
namespace testing_x11 {

bool operator==(const Geometry& a, const Geometry& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void PrintTo(const Geometry& g, std::ostream* out)
{
    *out << g.width << " x " << g.height << " at " << g.x << ", " << g.y;
}

}  // namespace testing_x11

namespace {

using testing_x11::Block;
using testing_x11::Geometry;

constexpr int kWaitMs = 5000;
constexpr char kScaled200[] = "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n";

// Dialog units in pixels: units x base unit / divisor, rounded to the nearest pixel, halves up.
int UnitsToPixels(int units, int baseUnit, int divisor)
{
    return (units * baseUnit + divisor / 2) / divisor;
}

// The dialog's client area and its buttons (Test, OK, Cancel), relative to the client area.
struct Layout {
    Geometry client, test, ok, cancel;
};

// Pixels of text, not of the face colour behind it: antialiased edges count from half-way.
bool Ink(std::uint32_t pixel)
{
    return testing_x11::Channel(pixel, 1) < 0x80;
}

// The rows from the first to the last one with ink, inside a block; 0 when there is none.
int InkHeight(const Block& block)
{
    int first = -1, last = -1;
    for (int y = 0; y < block.height; ++y)
        for (int x = 0; x < block.width; ++x)
            if (Ink(block.At(x, y))) {
                if (first < 0)
                    first = y;
                last = y;
            }
    return first < 0 ? 0 : last - first + 1;
}

// One desktop: a private server with the X resources a session would set, and the program on it,
// started in a folder of its own.
class Desktop {
public:
    Desktop(const std::string& resources, const std::vector<std::uint8_t>& testTga)
    {
        testing_x11::ServerOptions options;
        options.width = 2560;
        options.height = 1600;
        std::string why;
        m_server = testing_x11::XvfbServer::Start(options, why);
        if (!m_server) {
            ADD_FAILURE() << why;
            return;
        }
        if (!resources.empty() && !m_server->LoadResources(resources)) {
            ADD_FAILURE() << "cannot set the X resources";
            return;
        }
        m_probe = std::make_unique<testing_x11::Probe>(testing_x11::ErrorHandler::IgnoreErrors);
        char folder[] = "/tmp/quarrin-scale-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            ADD_FAILURE() << "cannot make a folder";
            return;
        }
        m_folder = folder;
        if (!testTga.empty() && !testing_tga::WriteFile(m_folder + "/test.tga", testTga)) {
            ADD_FAILURE() << "cannot write test.tga";
            return;
        }
        m_program = std::make_unique<ProgramProcess>(m_folder, std::vector<std::string>{}, m_server->DisplayName());
        m_dialog = program_test::WaitForDialog(*m_probe, kWaitMs);
        m_ready = m_dialog != 0;
        if (!m_ready) {
            ADD_FAILURE() << "no dialog appeared; stderr: " << m_program->Stderr();
            return;
        }
        // Test on the left, OK above Cancel on the right, in the dialog's client area.
        const Geometry client = m_probe->GeometryOf(m_dialog);
        program_test::DialogButtons buttons = program_test::ButtonsOf(*m_probe, m_dialog);
        for (Geometry* button : {&buttons.test, &buttons.ok, &buttons.cancel}) {
            button->x -= client.x;
            button->y -= client.y;
        }
        m_layout = {client, buttons.test, buttons.ok, buttons.cancel};
        // Painted once every button shows its text.
        m_ready = m_probe->WaitFor(
            [&] {
                return TextHeight(m_layout.test) > 0 && TextHeight(m_layout.ok) > 0 && TextHeight(m_layout.cancel) > 0;
            },
            kWaitMs);
        if (!m_ready)
            ADD_FAILURE() << "the buttons show no text";
    }

    ~Desktop()
    {
        m_program.reset();
        m_probe.reset();
        m_server.reset();
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    // The frame of a button as a column of pixels a little way in from its left edge, clear of the
    // text: the first and the last edge pixels, top to bottom.
    std::vector<std::uint32_t> FrameColumn(const Geometry& button, int edge) const
    {
        const Geometry& c = m_layout.client;
        const Block column = m_probe->ReadScreen(c.x + button.x + button.width / 8, c.y + button.y, 1, button.height);
        std::vector<std::uint32_t> ends(column.pixels.begin(), column.pixels.begin() + edge);
        ends.insert(ends.end(), column.pixels.end() - edge, column.pixels.end());
        return ends;
    }

    bool Ready() const { return m_ready; }
    testing_x11::Probe& Probe() { return *m_probe; }
    const Layout& Dialog() const { return m_layout; }

    // The height of the text on a button, measured inside its frame (two pixels each side).
    int TextHeight(const Geometry& button) const
    {
        const Geometry& c = m_layout.client;
        return InkHeight(
            m_probe->ReadScreen(c.x + button.x + 3, c.y + button.y + 3, button.width - 6, button.height - 6));
    }

    Block Screen(const Geometry& g) const { return m_probe->ReadScreen(g.x, g.y, g.width, g.height); }

    void SaveScreenshot(const std::string& name, const Geometry& g) const
    {
        const std::string path = std::string(QUARRIN_SCALE_SCREENSHOT_DIR) + "/" + name + ".png";
        EXPECT_TRUE(testing_x11::SavePng(path, Screen(g)));
        std::printf("screenshot: %s\n", path.c_str());
    }

    // The one message box, shown, or 0.
    Window WaitForBox() const
    {
        Window box = 0;
        m_probe->WaitFor(
            [&] {
                const auto found = m_probe->FindTopLevels("Error");
                box =
                    found.size() == 1 && m_probe->IsShown(found.front()) && m_probe->Children(found.front()).size() == 1
                        ? found.front()
                        : 0;
                return box != 0;
            },
            kWaitMs);
        return box;
    }

private:
    std::unique_ptr<testing_x11::XvfbServer> m_server;
    std::unique_ptr<testing_x11::Probe> m_probe;
    std::unique_ptr<ProgramProcess> m_program;
    std::string m_folder;
    Window m_dialog = 0;
    Layout m_layout;
    bool m_ready = false;
};

TEST(DesktopScale, At192DpiTheDialogIsTwiceItsSizeAt96DpiAndItsTextTwiceAsHigh)
{
    // Four pixels at each end of a column through a button at 96 dpi: its frame, two lines thick,
    // and the face inside.
    constexpr int kEdge = 4;
    Layout at96, at192;
    int text96 = 0, text192 = 0;
    std::vector<std::uint32_t> frame96, frame192;
    {
        Desktop desktop("", {});
        ASSERT_TRUE(desktop.Ready());
        at96 = desktop.Dialog();
        text96 = desktop.TextHeight(at96.test);
        frame96 = desktop.FrameColumn(at96.cancel, kEdge);
        desktop.SaveScreenshot("dialog_96dpi", at96.client);
    }
    {
        Desktop desktop(kScaled200, {});
        ASSERT_TRUE(desktop.Ready());
        at192 = desktop.Dialog();
        text192 = desktop.TextHeight(at192.test);
        frame192 = desktop.FrameColumn(at192.cancel, 2 * kEdge);
        desktop.SaveScreenshot("dialog_192dpi", at192.client);
    }
    // Each line of a button's frame twice as thick.
    std::vector<std::uint32_t> doubled;
    for (std::uint32_t pixel : frame96)
        doubled.insert(doubled.end(), 2, pixel);
    EXPECT_EQ(frame192, doubled) << "Cancel's frame at 192 dpi is not the one at 96 dpi twice as thick";
    std::printf("client area %d x %d at 96 dpi, %d x %d at 192 dpi; Test's text %d and %d pixels high\n",
                at96.client.width, at96.client.height, at192.client.width, at192.client.height, text96, text192);
    EXPECT_EQ(at192.client.width, 2 * at96.client.width);
    EXPECT_EQ(at192.client.height, 2 * at96.client.height);
    // The buttons are where the template's dialog units put them with base units twice those at
    // 96 dpi, each rounded on its own: within a pixel of twice their place at 96 dpi, not always on
    // it (50 units are 87.5 pixels at 96 dpi, rounded to 88, and 175 at 192). The base units at
    // 96 dpi follow from the client area, 320 x 200 units.
    ASSERT_EQ(at96.client.width % 80, 0) << "320 units are not a whole number of base units";
    ASSERT_EQ(at96.client.height % 25, 0) << "200 units are not a whole number of base units";
    const int baseX = 2 * at96.client.width / 80, baseY = 2 * at96.client.height / 25;
    const auto place = [&](int x, int y, int cx, int cy) {
        return Geometry{UnitsToPixels(x, baseX, 4), UnitsToPixels(y, baseY, 8), UnitsToPixels(cx, baseX, 4),
                        UnitsToPixels(cy, baseY, 8)};
    };
    EXPECT_EQ(at192.test, place(7, 7, 50, 14));
    EXPECT_EQ(at192.ok, place(260, 7, 50, 14));
    EXPECT_EQ(at192.cancel, place(260, 23, 50, 14));
    // The font at twice the dpi: its glyphs twice as high, give or take the hinting's rounding.
    ASSERT_GT(text96, 4);
    EXPECT_NEAR(text192, 2 * text96, 1) << "the text is " << text96 << " pixels high at 96 dpi";
}

// Two Tabs from OK reach Test, Space presses it: the image is blended at (100, 100), whatever the
// scale (the screen's pixels are the screen's).
TEST(DesktopScale, At192DpiTabAndSpacePressTestAndTheImageIsBlended)
{
    constexpr int kWidth = 7, kHeight = 5;
    program_test::FileImage image{kWidth, kHeight, {}};
    for (int i = 0; i < kWidth * kHeight; ++i)
        image.pixels.push_back(
            (static_cast<std::uint32_t>(i * 53 % 256) << 24) | static_cast<std::uint32_t>((i * 11) & 0xFF) |
            (static_cast<std::uint32_t>(255 - i * 7) << 8) | (static_cast<std::uint32_t>(i * 5 + 40) << 16));
    Desktop desktop(kScaled200, testing_tga::Tga32Bytes(2, kWidth, kHeight, image.pixels));
    ASSERT_TRUE(desktop.Ready());
    testing_x11::Probe& p = desktop.Probe();

    const Block before = p.ReadScreen(100, 100, kWidth, kHeight);
    const Block expected = image.Over(before);
    ASSERT_NE(expected.pixels, before.pixels) << "the image would change nothing to see";
    p.Key(XK_Tab);  // OK -> Cancel
    p.Key(XK_Tab);  // Cancel -> Test
    p.Key(XK_space);
    EXPECT_TRUE(p.WaitFor([&] { return p.ReadScreen(100, 100, kWidth, kHeight).pixels == expected.pixels; }, kWaitMs))
        << "the press did not draw the blend";
}

struct BoxLayout {
    Geometry box, ok;                   // the OK button relative to the box
    int discWidth = 0, discHeight = 0;  // the error sign's red disc
    int textHeight = 0;
};

// Test on a refused image, pressed from the keyboard, shows the box; what it measures.
BoxLayout MeasureBox(const std::string& resources, const char* screenshot)
{
    BoxLayout measured;
    const std::vector<std::uint32_t> pixels(4, 0xFF808080u);
    Desktop desktop(resources, testing_tga::Tga32Bytes(10, 2, 2, pixels));
    if (!desktop.Ready())
        return measured;
    testing_x11::Probe& p = desktop.Probe();
    p.Key(XK_Tab);
    p.Key(XK_Tab);
    p.Key(XK_space);
    const Window box = desktop.WaitForBox();
    if (box == 0) {
        ADD_FAILURE() << "no message box";
        return measured;
    }
    measured.box = p.GeometryOf(box);
    measured.ok = p.GeometryOf(p.Children(box).front());
    measured.ok.x -= measured.box.x;
    measured.ok.y -= measured.box.y;
    // Painted once the OK button shows its text.
    const auto okText = [&] {
        return InkHeight(p.ReadScreen(measured.box.x + measured.ok.x + 6, measured.box.y + measured.ok.y + 6,
                                      measured.ok.width - 12, measured.ok.height - 12));
    };
    EXPECT_TRUE(p.WaitFor([&] { return okText() > 0; }, kWaitMs)) << "the box's OK shows no text";
    // The box paints its face, sign and text apart from its button: measure once all of it shows.
    const auto measureFace = [&] {
        const Block shown = p.ReadScreen(measured.box.x, measured.box.y, measured.box.width, measured.box.height);
        int left = shown.width, right = -1, top = shown.height, bottom = -1;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                const std::uint32_t pixel = shown.At(x, y);
                if (testing_x11::Channel(pixel, 2) > 0x90 && testing_x11::Channel(pixel, 1) < 0x40) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        measured.discWidth = measured.discHeight = measured.textHeight = 0;
        if (right < 0)
            return false;
        measured.discWidth = right - left + 1;
        measured.discHeight = bottom - top + 1;
        // The text, right of the disc and above the button.
        Block text;
        text.width = shown.width - right - 1;
        text.height = measured.ok.y;
        for (int y = 0; y < text.height; ++y)
            for (int x = right + 1; x < shown.width; ++x)
                text.pixels.push_back(shown.At(x, y));
        measured.textHeight = InkHeight(text);
        return measured.textHeight > 0;
    };
    EXPECT_TRUE(p.WaitFor(measureFace, kWaitMs)) << "the box shows no sign or no text";
    desktop.SaveScreenshot(screenshot, measured.box);
    return measured;
}

TEST(DesktopScale, At192DpiTheMessageBoxIsTwiceItsSizeAt96Dpi)
{
    const BoxLayout at96 = MeasureBox("", "message_box_96dpi");
    const BoxLayout at192 = MeasureBox(kScaled200, "message_box_192dpi");
    ASSERT_GT(at96.box.width, 0);
    ASSERT_GT(at192.box.width, 0);
    std::printf("box %d x %d at 96 dpi, %d x %d at 192 dpi; its text %d and %d pixels high, its disc %d and %d wide\n",
                at96.box.width, at96.box.height, at192.box.width, at192.box.height, at96.textHeight, at192.textHeight,
                at96.discWidth, at192.discWidth);
    EXPECT_EQ(at192.box.height, 2 * at96.box.height);
    // The width follows the text, which is the larger font's own, not the smaller one's doubled:
    // hinting rounds each letter's advance at each size.
    EXPECT_NEAR(at192.box.width, 2 * at96.box.width, at96.box.width / 50);
    EXPECT_EQ(at192.ok.width, 2 * at96.ok.width);
    EXPECT_EQ(at192.ok.height, 2 * at96.ok.height);
    EXPECT_EQ(at192.box.height - at192.ok.y, 2 * (at96.box.height - at96.ok.y)) << "the button's place at the bottom";
    const int leftGap = at192.ok.x, rightGap = at192.box.width - at192.ok.x - at192.ok.width;
    EXPECT_NEAR(leftGap, rightGap, 1) << "the button is not in the middle";
    EXPECT_NEAR(at192.discWidth, 2 * at96.discWidth, 1);
    EXPECT_NEAR(at192.discHeight, 2 * at96.discHeight, 1);
    ASSERT_GT(at96.textHeight, 4);
    EXPECT_NEAR(at192.textHeight, 2 * at96.textHeight, 1)
        << "the text is " << at96.textHeight << " pixels high at 96 dpi";
}

struct BadCase {
    const char* name;
    const char* resources;
};

void PrintTo(const BadCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnreadableXftDpi : public testing::TestWithParam<BadCase> {};

TEST_P(UnreadableXftDpi, LeavesTheDialogAsAt96Dpi)
{
    Layout at96, withBad;
    int text96 = 0, textWithBad = 0;
    {
        Desktop desktop("", {});
        ASSERT_TRUE(desktop.Ready());
        at96 = desktop.Dialog();
        text96 = desktop.TextHeight(at96.test);
    }
    {
        Desktop desktop(GetParam().resources, {});
        ASSERT_TRUE(desktop.Ready());
        withBad = desktop.Dialog();
        textWithBad = desktop.TextHeight(withBad.test);
    }
    EXPECT_EQ(withBad.client, at96.client);
    EXPECT_EQ(withBad.test, at96.test);
    EXPECT_EQ(withBad.ok, at96.ok);
    EXPECT_EQ(withBad.cancel, at96.cancel);
    EXPECT_EQ(textWithBad, text96);
}

INSTANTIATE_TEST_SUITE_P(DesktopScale, UnreadableXftDpi,
                         testing::Values(BadCase{"Zero", "Xft.dpi: 0\n"},
                                         // A number that a prefix reader would take for 192.
                                         BadCase{"NumberThenWord", "Xft.dpi: 192 dpi\n"},
                                         BadCase{"Absurd", "Xft.dpi: 100000\n"}),
                         [](const testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

}  // namespace
