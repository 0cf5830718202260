#include "command_display.h"

#include <cstdlib>
#include <filesystem>

#include "win/window.h"

namespace command_test {

namespace {
CommandDisplay* g_display = nullptr;
}  // namespace

void CommandDisplay::SetUp()
{
    std::string why;
    m_server = testing_x11::XvfbServer::Start(m_options, why);
    ASSERT_NE(m_server, nullptr) << why;
    // The platform connects first: its error handler, which records errors and never exits, is then
    // the one the whole process runs, the probe's connection included.
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), m_options.width);
    m_probe = std::make_unique<testing_x11::Probe>();
    ASSERT_EQ(m_probe->Depth(), m_options.depth);

    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_TRUE(m_folder.Enter((base / "quarrin-command-XXXXXX").string()));
    g_display = this;
}

void CommandDisplay::TearDown()
{
    g_display = nullptr;
    m_folder.Leave(true);
    m_probe.reset();
    // The platform's connection stays open to a server that is gone; nothing talks to it any more.
    m_server.reset();
}

testing_x11::Probe& CommandDisplay::Probe()
{
    if (g_display == nullptr || g_display->m_probe == nullptr)
        std::abort();  // a test ran without its display: the environment's set-up failed
    return *g_display->m_probe;
}

testing::Environment* UseDisplay(const testing_x11::ServerOptions& options)
{
    return testing::AddGlobalTestEnvironment(new CommandDisplay(options));
}

std::string OutputPath(const std::string& name)
{
    return (std::filesystem::path(QUARRIN_COMMAND_TEST_OUTPUT_DIR) / name).string();
}

}  // namespace command_test
