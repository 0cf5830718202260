// The program on a machine where Xft finds no font: fontconfig is told of no font folder (a
// configuration of its own, through FONTCONFIG_FILE, as a system without fonts installed has).
// The dialog comes up all the same, its text in a core font of the X server's; where the server
// has none either (its font path a folder that holds no font), nothing can draw text, and the
// program says so and fails.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "program_process.h"
#include "program_screen.h"
#include "x11_probe.h"
#include "xvfb_server.h"

namespace {

constexpr int kWaitMs = 5000;

// What the server's core fonts are.
enum class ServerFonts { AsInstalled, BuiltInOnly, NoneAtAll };

class WithoutXftFonts : public testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        m_server = testing_x11::XvfbServer::Start({}, why);
        ASSERT_NE(m_server, nullptr) << why;
        m_probe = std::make_unique<testing_x11::Probe>(testing_x11::ErrorHandler::IgnoreErrors);
        m_probe->FillRoot(program_test::DesktopPattern);
        char folder[] = "/tmp/quarrin-fonts-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        // A configuration that names no font folder and no other configuration: fontconfig knows
        // of no font at all.
        std::ofstream(m_folder + "/fonts.conf") << "<?xml version=\"1.0\"?>\n"
                                                   "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                                   "<fontconfig>\n"
                                                   "  <cachedir>"
                                                << m_folder << "/cache</cachedir>\n"
                                                << "</fontconfig>\n";
        // A font folder with no font in it: its fonts.dir lists none.
        std::filesystem::create_directory(m_folder + "/no-fonts");
        std::ofstream(m_folder + "/no-fonts/fonts.dir") << "0\n";
    }

    void TearDown() override
    {
        m_program.reset();
        m_probe.reset();
        m_server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Sets the server's font path, as its administrator would (xset fp).
    void UseServerFonts(ServerFonts fonts)
    {
        if (fonts == ServerFonts::AsInstalled)
            return;
        std::string entry = fonts == ServerFonts::BuiltInOnly ? "built-ins" : m_folder + "/no-fonts";
        char* path[] = {entry.data()};
        XSetFontPath(m_probe->Connection(), path, 1);
        m_probe->Sync();
        int count = 0;
        char** now = XGetFontPath(m_probe->Connection(), &count);
        ASSERT_NE(now, nullptr);
        const bool set = count == 1 && entry == now[0];
        XFreeFontPath(now);
        ASSERT_TRUE(set) << "the server did not take the font path " << entry;
        XFontStruct* fixed = XLoadQueryFont(m_probe->Connection(), "fixed");
        EXPECT_EQ(fixed != nullptr, fonts == ServerFonts::BuiltInOnly)
            << "the server's fonts are not as the test means";
        if (fixed != nullptr)
            XFreeFont(m_probe->Connection(), fixed);
    }

    void Start()
    {
        m_program = std::make_unique<ProgramProcess>(
            m_folder, std::vector<std::string>{}, m_server->DisplayName(),
            std::vector<std::pair<std::string, std::string>>{{"FONTCONFIG_FILE", m_folder + "/fonts.conf"}});
    }

    // The dialog comes up with its three buttons, each showing text; Escape then ends the program
    // as it always does, with status 0 and nothing said.
    void ExpectDialogWithText(const std::string& screenshot)
    {
        const Window dialog = program_test::WaitForDialog(*m_probe, kWaitMs);
        ASSERT_NE(dialog, 0u) << "no dialog appeared; stderr: " << m_program->Stderr();
        const program_test::DialogButtons buttons = program_test::ButtonsOf(*m_probe, dialog);
        const auto showsText = [&](const testing_x11::Geometry& button) {
            return program_test::ShowsText(
                m_probe->ReadScreen(button.x + 6, button.y + 6, button.width - 12, button.height - 12));
        };
        const bool shown = m_probe->WaitFor(
            [&] { return showsText(buttons.test) && showsText(buttons.ok) && showsText(buttons.cancel); }, kWaitMs);
        const testing_x11::Geometry area = m_probe->GeometryOf(dialog);
        const std::string saved = std::string(QUARRIN_FONTS_SCREENSHOT_DIR) + "/" + screenshot;
        testing_x11::SavePng(saved, m_probe->ReadScreen(area.x, area.y, area.width, area.height));
        EXPECT_TRUE(shown) << "a button shows no text: the dialog is in " << saved;
        ASSERT_TRUE(m_probe->WaitFor([&] { return m_probe->FocusWindow() == dialog; }, kWaitMs));
        m_probe->Key(XK_Escape);
        int status = -1;
        ASSERT_TRUE(m_program->WaitForExit(kWaitMs, status)) << "Escape did not end the program";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(m_program->Stderr(), "");
    }

    std::unique_ptr<testing_x11::XvfbServer> m_server;
    std::unique_ptr<testing_x11::Probe> m_probe;
    std::unique_ptr<ProgramProcess> m_program;
    std::string m_folder;
};

TEST_F(WithoutXftFonts, TheDialogComesUpInTheServersFonts)
{
    UseServerFonts(ServerFonts::AsInstalled);
    Start();
    ExpectDialogWithText("quarrin-core-fonts.png");
}

// Every X server has "fixed" built in, whatever fonts are installed for it.
TEST_F(WithoutXftFonts, TheDialogComesUpInTheServersBuiltInFont)
{
    UseServerFonts(ServerFonts::BuiltInOnly);
    Start();
    ExpectDialogWithText("quarrin-built-in-font.png");
}

TEST_F(WithoutXftFonts, WithNoFontAnywhereItSaysSoAndFails)
{
    UseServerFonts(ServerFonts::NoneAtAll);
    Start();
    int status = -1;
    ASSERT_TRUE(m_program->WaitForExit(kWaitMs, status)) << "still running with no font to draw text in";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(m_program->Stderr(),
              "quarrin: cannot make a dialog: no font can be opened (is fonts-dejavu-core installed?)\n");
    EXPECT_TRUE(m_probe->FindTopLevels("Quarrin").empty()) << "a window was left behind";
}

}  // namespace
