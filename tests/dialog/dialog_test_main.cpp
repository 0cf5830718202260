// The dialog tests' main: one private X server for the process (with openbox when
// QUARRIN_DIALOG_TESTS_UNDER_OPENBOX is 1, with the X resources QUARRIN_DIALOG_TESTS_RESOURCES and a
// larger screen when that is defined), the platform's connection to it, and a watchdog that
// ends a run that hangs, server included, well before the test's own timeout would.

// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "win/window.h"
#include "x11/connection/x11_connection.h"
#include "xvfb_server.h"

#ifndef QUARRIN_DIALOG_TESTS_UNDER_OPENBOX
#error "QUARRIN_DIALOG_TESTS_UNDER_OPENBOX must say whether the tests run under openbox"
#endif

namespace {

constexpr auto kWatchdogLimit = std::chrono::seconds(100);

class ServerEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        testing_x11::ServerOptions options;
        options.windowManager = QUARRIN_DIALOG_TESTS_UNDER_OPENBOX != 0;
#ifdef QUARRIN_DIALOG_TESTS_RESOURCES
        // Room for a dialog of a scaled desktop.
        options.width = 2560;
        options.height = 1600;
#endif
        std::string why;
        m_server = testing_x11::XvfbServer::Start(options, why);
        if (!m_server) {
            std::fprintf(stderr, "cannot start the test's X server: %s\n", why.c_str());
            std::exit(1);
        }
#ifdef QUARRIN_DIALOG_TESTS_RESOURCES
        if (!m_server->LoadResources(QUARRIN_DIALOG_TESTS_RESOURCES)) {
            std::fprintf(stderr, "cannot set the test server's X resources\n");
            std::exit(1);
        }
#endif
        // Opens the platform's connection, which installs its error handler: it records only the
        // platform's own errors, so the probes' connections may ask about windows that just went.
        GetSystemMetrics(SM_CXSCREEN);
        m_watchdog = std::thread([this] { Watch(); });
    }

    void TearDown() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_wake.notify_all();
        m_watchdog.join();
        m_server.reset();
    }

private:
    void Watch()
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, kWatchdogLimit, [this] { return m_finished; }))
            return;
        std::fprintf(stderr, "the dialog tests hang: stopping the X server and ending\n");
        std::fflush(stderr);
        m_server->Kill();
        std::_Exit(1);
    }

    std::unique_ptr<testing_x11::XvfbServer> m_server;
    std::thread m_watchdog;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_finished = false;
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new ServerEnvironment);
    return RUN_ALL_TESTS();
}
