// The real executable, run as a user runs it: a separate process on a private X server, driven only
// through the server (XTest input, the close box's message) and looked at through the server and
// /proc.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "program_process.h"
#include "program_screen.h"
#include "shared_segments.h"
#include "tga_file.h"
#include "x11_probe.h"
#include "xvfb_server.h"

namespace {

using testing_x11::Block;
using testing_x11::Geometry;

constexpr int kImageX = 100, kImageY = 100;
constexpr int kWaitMs = 5000;

using program_test::DesktopPattern;
using program_test::FileImage;

// The picture of most tests: 24 x 16, every pixel different, alpha 0, 255 and between.
FileImage Image()
{
    return FileImage::Mixed(24, 16);
}

class ProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        m_server = testing_x11::XvfbServer::Start({}, why);
        ASSERT_NE(m_server, nullptr) << why;
        m_probe = std::make_unique<testing_x11::Probe>(testing_x11::ErrorHandler::IgnoreErrors);
        m_probe->FillRoot(DesktopPattern);
        char folder[] = "/tmp/quarrin-program-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }

    void TearDown() override
    {
        m_program.reset();
        m_probe.reset();
        m_server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void WriteImage(std::uint8_t type, const FileImage& image)
    {
        ASSERT_TRUE(testing_tga::WriteFile(m_folder + "/test.tga",
                                           testing_tga::Tga32Bytes(type, image.width, image.height, image.pixels)));
    }

    // Starts the program and waits for its dialog; finds the buttons by where they are: Test on the
    // left, OK above Cancel on the right.
    void Start(const std::vector<std::string>& arguments = {})
    {
        m_program = std::make_unique<ProgramProcess>(m_folder, arguments, m_server->DisplayName());
        m_dialog = program_test::WaitForDialog(*m_probe, kWaitMs);
        ASSERT_NE(m_dialog, 0u) << "no dialog appeared; stderr: " << m_program->Stderr();
        const program_test::DialogButtons buttons = program_test::ButtonsOf(*m_probe, m_dialog);
        m_test = buttons.test;
        m_ok = buttons.ok;
        m_cancel = buttons.cancel;
        // The dialog has painted once every button shows its text and the default one its focus;
        // keys reach it once the server has given it the input focus, which may come later.
        ASSERT_TRUE(m_probe->WaitFor(
            [&] { return ShowsText(m_ok) && ShowsText(m_cancel) && ShowsText(m_test) && HasFocusRectangle(m_ok); },
            kWaitMs));
        ASSERT_TRUE(m_probe->WaitFor([&] { return m_probe->FocusWindow() == m_dialog; }, kWaitMs))
            << "the dialog did not get the input focus";
    }

    // Dark text in the middle of the button, inside its frame and focus rectangle.
    bool ShowsText(const Geometry& button) const
    {
        return program_test::ShowsText(
            m_probe->ReadScreen(button.x + 6, button.y + 6, button.width - 12, button.height - 12));
    }

    void Click(const Geometry& button) const
    {
        m_probe->Click(button.x + button.width / 2, button.y + button.height / 2);
    }

    // The dotted focus rectangle: about every other pixel dark along its top edge, a few pixels
    // inside the button's frame.
    bool HasFocusRectangle(const Geometry& button) const
    {
        for (int inset = 3; inset <= 4; ++inset) {
            const Block line =
                m_probe->ReadScreen(button.x + inset + 2, button.y + inset, button.width - 2 * inset - 4, 1);
            int dark = 0;
            for (std::uint32_t pixel : line.pixels)
                dark += testing_x11::Channel(pixel, 0) < 40 && testing_x11::Channel(pixel, 1) < 40 ? 1 : 0;
            if (dark > line.width / 3 && dark < line.width * 2 / 3 + 2)
                return true;
        }
        return false;
    }

    Block ImageArea(const FileImage& image) const
    {
        return m_probe->ReadScreen(kImageX, kImageY, image.width, image.height);
    }

    // The program has handled everything up to now once a Tab has moved the focus from one button
    // to the next: input is handled in order.
    void WaitUntilHandled(const Geometry& focusedAfterTab)
    {
        m_probe->Key(XK_Tab);
        ASSERT_TRUE(m_probe->WaitFor([&] { return HasFocusRectangle(focusedAfterTab); }, kWaitMs));
    }

    bool TestTgaIsOpen() const
    {
        for (const std::string& file : m_program->OpenFiles())
            if (file.find("test.tga") != std::string::npos)
                return true;
        return false;
    }

    std::vector<Window> ErrorBoxes() const { return m_probe->FindTopLevels("Error"); }

    std::unique_ptr<testing_x11::XvfbServer> m_server;
    std::unique_ptr<testing_x11::Probe> m_probe;
    std::unique_ptr<ProgramProcess> m_program;
    std::string m_folder;
    Window m_dialog = 0;
    Geometry m_ok, m_cancel, m_test;
};

TEST_F(ProgramTest, ShowsOneWindowNamedQuarrinWithTheFocusOnOk)
{
    Start();
    EXPECT_EQ(m_probe->RootChildren().size(), 1u);
    EXPECT_TRUE(HasFocusRectangle(m_ok));
    EXPECT_FALSE(HasFocusRectangle(m_cancel));
    EXPECT_FALSE(HasFocusRectangle(m_test));
    EXPECT_EQ(m_probe->FocusWindow(), m_dialog);
}

// Pressed by a click and by the keyboard (two Tabs from OK reach Test, Space presses it), each press
// blends the image over what the screen shows then: the second over the first.
TEST_F(ProgramTest, TestBlendsTheImageAtTheScreenPointAndEachPressBlendsAgain)
{
    const FileImage image = Image();
    WriteImage(2, image);
    Start();

    const Block before = ImageArea(image);
    // A frame one pixel wide round the block: it must not change.
    const auto frame = [&] {
        return std::vector<Block>{m_probe->ReadScreen(kImageX - 1, kImageY - 1, image.width + 2, 1),
                                  m_probe->ReadScreen(kImageX - 1, kImageY + image.height, image.width + 2, 1),
                                  m_probe->ReadScreen(kImageX - 1, kImageY, 1, image.height),
                                  m_probe->ReadScreen(kImageX + image.width, kImageY, 1, image.height)};
    };
    const std::vector<Block> frameBefore = frame();
    Click(m_test);
    const Block once = image.Over(before);
    ASSERT_TRUE(m_probe->WaitFor([&] { return ImageArea(image).pixels == once.pixels; }, kWaitMs))
        << "the first press did not draw the blend";

    m_probe->Key(XK_Tab);  // Test -> OK
    m_probe->Key(XK_Tab);  // OK -> Cancel
    m_probe->Key(XK_Tab);  // Cancel -> Test
    m_probe->Key(XK_space);
    const Block twice = image.Over(once);
    ASSERT_TRUE(m_probe->WaitFor([&] { return ImageArea(image).pixels == twice.pixels; }, kWaitMs))
        << "the second press did not blend over the first";

    const std::vector<Block> frameAfter = frame();
    for (std::size_t side = 0; side < frameBefore.size(); ++side)
        EXPECT_EQ(frameAfter[side].pixels, frameBefore[side].pixels)
            << "side " << side << " of the frame round the block";
}

TEST_F(ProgramTest, ARefusedImageShowsTheMessageOnEveryPressWithTheFileClosed)
{
    WriteImage(10, Image());
    Start();
    for (int press = 0; press < 2; ++press) {
        Click(m_test);
        ASSERT_TRUE(
            m_probe->WaitFor([&] { return ErrorBoxes().size() == 1 && m_probe->IsShown(ErrorBoxes()[0]); }, kWaitMs))
            << "press " << press;
        EXPECT_EQ(ErrorBoxes().size(), 1u);
        EXPECT_EQ(m_probe->TransientFor(ErrorBoxes()[0]), m_dialog);
        EXPECT_FALSE(TestTgaIsOpen()) << "test.tga is open while the message shows";
        // Shown is not yet focused: a Return pressed before the box has the focus goes elsewhere.
        const Window box = ErrorBoxes()[0];
        ASSERT_TRUE(m_probe->WaitFor([&] { return m_probe->FocusWindow() == box; }, kWaitMs)) << "press " << press;
        m_probe->Key(XK_Return);
        ASSERT_TRUE(m_probe->WaitFor([&] { return ErrorBoxes().empty(); }, kWaitMs)) << "press " << press;
    }
    EXPECT_TRUE(m_program->Running());
}

TEST_F(ProgramTest, WithoutTestTgaAPressDoesNothing)
{
    Start();
    const Block before = m_probe->ReadScreen(0, 0, m_probe->ScreenWidth(), m_probe->ScreenHeight());
    Click(m_test);
    WaitUntilHandled(m_ok);  // the Tab after the click moves the focus on from Test
    Click(m_test);
    WaitUntilHandled(m_ok);
    EXPECT_EQ(m_probe->RootChildren().size(), 1u) << "a window was opened";
    const Block after = m_probe->ReadScreen(0, 0, m_probe->ScreenWidth(), m_probe->ScreenHeight());
    long changed = 0;
    for (std::size_t i = 0; i < before.pixels.size(); ++i) {
        const int x = static_cast<int>(i) % before.width, y = static_cast<int>(i) / before.width;
        const bool inButtons =
            (x >= m_test.x && x < m_test.x + m_test.width && y >= m_test.y && y < m_test.y + m_test.height) ||
            (x >= m_ok.x && x < m_ok.x + m_ok.width && y >= m_ok.y && y < m_ok.y + m_ok.height);
        if (!inButtons && before.pixels[i] != after.pixels[i])
            ++changed;
    }
    EXPECT_EQ(changed, 0) << "pixels outside the buttons whose focus moved changed";
}

// The sum of the resident bytes of the process's anonymous mappings of at least bytes each: the
// large blocks it took from the system.
[[maybe_unused]] std::size_t ResidentInLargeBlocks(pid_t pid, std::size_t bytes)
{
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::size_t resident = 0;
    bool large = false;
    for (std::string line; std::getline(smaps, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode >> path;
        const std::size_t dash = range.find('-');
        if (dash != std::string::npos && perms.size() == 4) {
            large =
                path.empty() && inode == "0" &&
                std::stoull(range.substr(dash + 1), nullptr, 16) - std::stoull(range.substr(0, dash), nullptr, 16) >=
                    bytes;
        } else if (large && range == "Rss:") {
            resident += std::stoull(perms) * 1024;
        }
    }
    return resident;
}

// Once its dialog is up and it has nothing to do, the program makes the memory of a first press of
// a picture the size of the screen: a segment the server shares, of the screen's size, whose pages
// both sides have made, and a block for the pixel block (where the server shares no memory, a
// block for the bitmap too). A press of a picture of at least half that size makes no segment of
// its own, and none is left once the program has ended.
TEST_F(ProgramTest, MakesTheMemoryOfAFirstPressWhileItWaitsAndLeavesNoSegment)
{
    const FileImage image = FileImage::Mixed(800, 600);
    WriteImage(2, image);
    Start();
    const std::size_t screenBytes =
        static_cast<std::size_t>(m_probe->ScreenWidth()) * static_cast<std::size_t>(m_probe->ScreenHeight()) * 4;
    ASSERT_GE(std::size_t{800} * 600 * 4 * 2, screenBytes);
    int opcode = 0, event = 0, error = 0;
    const bool shares = XQueryExtension(m_probe->Connection(), "MIT-SHM", &opcode, &event, &error) == True;
    const pid_t program = m_program->Pid();
    std::vector<testing_support::SharedSegmentRow> ahead;
    if (shares) {
        EXPECT_TRUE(m_probe->WaitFor(
            [&] {
                ahead = testing_support::SharedSegmentsMadeBy(program);
                return ahead.size() == 1 && ahead[0].attached == 2 && ahead[0].resident == ahead[0].bytes;
            },
            kWaitMs))
            << "no segment made ahead, attached by both sides with its pages made";
        ASSERT_EQ(ahead.size(), 1u);
        EXPECT_EQ(ahead[0].bytes, screenBytes);
    }
#if !defined(QUARRIN_TEST_ASAN)
    // (Under AddressSanitizer its shadow memory is anonymous and large too.)
    const std::size_t blocks = shares ? 1 : 2;
    EXPECT_TRUE(
        m_probe->WaitFor([&] { return ResidentInLargeBlocks(program, screenBytes) >= blocks * screenBytes; }, kWaitMs))
        << "no block made ahead, or its pages not made";
#endif

    const Block before = ImageArea(image);
    Click(m_test);
    const Block once = image.Over(before);
    ASSERT_TRUE(m_probe->WaitFor([&] { return ImageArea(image).pixels == once.pixels; }, kWaitMs))
        << "the press did not draw the blend";
    if (shares) {
        const std::vector<testing_support::SharedSegmentRow> after = testing_support::SharedSegmentsMadeBy(program);
        ASSERT_EQ(after.size(), 1u) << "the press made a segment of its own";
        EXPECT_EQ(after[0].id, ahead[0].id);
    }

    Click(m_ok);
    int status = -1;
    ASSERT_TRUE(m_program->WaitForExit(kWaitMs, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << m_program->Stderr();
    // The server lets go of the program's segments once it has seen the connection close.
    EXPECT_TRUE(m_probe->WaitFor([&] { return testing_support::SharedSegmentsMadeBy(program).empty(); }, kWaitMs))
        << "a segment outlived the program";
}

struct Ending {
    const char* name;
    void (*act)(const testing_x11::Probe&, Window dialog, const Geometry& ok, const Geometry& cancel);
};

const Ending kEndings[] = {
    {"OK", [](const testing_x11::Probe& p, Window, const Geometry& ok,
              const Geometry&) { p.Click(ok.x + ok.width / 2, ok.y + ok.height / 2); }},
    {"Cancel", [](const testing_x11::Probe& p, Window, const Geometry&,
                  const Geometry& cancel) { p.Click(cancel.x + cancel.width / 2, cancel.y + cancel.height / 2); }},
    {"Enter", [](const testing_x11::Probe& p, Window, const Geometry&, const Geometry&) { p.Key(XK_Return); }},
    {"Escape", [](const testing_x11::Probe& p, Window, const Geometry&, const Geometry&) { p.Key(XK_Escape); }},
    {"CloseBox",
     [](const testing_x11::Probe& p, Window dialog, const Geometry&, const Geometry&) { p.SendDeleteWindow(dialog); }},
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

class ProgramEnding : public ProgramTest, public testing::WithParamInterface<Ending> {};

TEST_P(ProgramEnding, EndsTheProcessWithStatusZeroAndLeavesNoWindow)
{
    Start();
    GetParam().act(*m_probe, m_dialog, m_ok, m_cancel);
    int status = -1;
    ASSERT_TRUE(m_program->WaitForExit(kWaitMs, status)) << "still running after " << GetParam().name;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << m_program->Stderr();
    // The server takes the windows away once it has seen the connection close.
    EXPECT_TRUE(m_probe->WaitFor([&] { return m_probe->RootChildren().empty(); }, kWaitMs));
}

INSTANTIATE_TEST_SUITE_P(EachWay, ProgramEnding, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<Ending>& ending) { return std::string(ending.param.name); });

TEST_F(ProgramTest, ArgumentsChangeNothing)
{
    const FileImage image = Image();
    WriteImage(2, image);
    Start({"--help", "-x", "test.tga", "other.tga"});
    const Block before = ImageArea(image);
    Click(m_test);
    const Block once = image.Over(before);
    EXPECT_TRUE(m_probe->WaitFor([&] { return ImageArea(image).pixels == once.pixels; }, kWaitMs));
    m_probe->Key(XK_Escape);
    int status = -1;
    ASSERT_TRUE(m_program->WaitForExit(kWaitMs, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(m_program->Stderr(), "");
}

// There is no help file: F1 reaches the help command, which opens nothing and leaves the program
// as it was.
TEST_F(ProgramTest, TheHelpKeyDoesNothingHarmful)
{
    const FileImage image = Image();
    WriteImage(2, image);
    Start();
    m_probe->Key(XK_F1);
    m_probe->Key(XK_F1);
    WaitUntilHandled(m_cancel);  // the Tab after the two F1s moves the focus on from OK
    EXPECT_TRUE(m_program->Running());
    EXPECT_EQ(m_probe->RootChildren().size(), 1u);
    const Block before = ImageArea(image);
    Click(m_test);
    EXPECT_TRUE(m_probe->WaitFor([&] { return ImageArea(image).pixels == image.Over(before).pixels; }, kWaitMs));
}

TEST_F(ProgramTest, LosingTheServerEndsTheProgramWithinASecondAndSaysSo)
{
    Start();
    m_probe.reset();
    const auto killed = std::chrono::steady_clock::now();
    m_server->Kill();
    int status = -1;
    ASSERT_TRUE(m_program->WaitForExit(1000, status)) << "still running a second after the server went";
    const auto took = std::chrono::steady_clock::now() - killed;
    EXPECT_LT(took, std::chrono::seconds(1));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    const std::string message = m_program->Stderr();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find("X server"), std::string::npos) << message;
}

// An 8-bit server shows colour-mapped pixels, which the screen blocks cannot be converted from.
TEST_F(ProgramTest, OnADisplayWithoutTrueColourItSaysSoAndFails)
{
    testing_x11::ServerOptions options;
    options.depth = 8;
    std::string why;
    auto eightBit = testing_x11::XvfbServer::Start(options, why);
    ASSERT_NE(eightBit, nullptr) << why;
    ProgramProcess program(m_folder, {}, eightBit->DisplayName());
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(kWaitMs, status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    const std::string message = program.Stderr();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find("TrueColor"), std::string::npos) << message;
}

TEST_F(ProgramTest, WithNoDisplayItSaysSoAndFails)
{
    for (const char* display : {"", ":97531"}) {
        ProgramProcess program(m_folder, {}, display);
        int status = -1;
        ASSERT_TRUE(program.WaitForExit(kWaitMs, status)) << "DISPLAY='" << display << "'";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0);
        const std::string message = program.Stderr();
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_NE(message.find("display"), std::string::npos) << message;
    }
}

}  // namespace
