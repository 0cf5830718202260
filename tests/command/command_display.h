#pragma once

// One private X server for a whole test binary, with the platform connected to it and a working
// folder of its own for test.tga. The platform opens its display once per process and keeps it,
// so the server must outlive every test: a global test environment holds it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "working_folder.h"
#include "x11_probe.h"
#include "xvfb_server.h"

namespace command_test {

class CommandDisplay : public testing::Environment {
public:
    explicit CommandDisplay(const testing_x11::ServerOptions& options) : m_options(options) {}

    // Starts the server (DISPLAY then names it; it ends with this process should the process die
    // first), opens the platform's connection so that its X error handler is the process's, opens
    // the probe, and moves into a new empty folder.
    void SetUp() override;
    // Leaves and removes the folder and stops the server.
    void TearDown() override;

    // The test's own connection; valid while the environment is set up.
    static testing_x11::Probe& Probe();

private:
    testing_x11::ServerOptions m_options;
    std::unique_ptr<testing_x11::XvfbServer> m_server;
    std::unique_ptr<testing_x11::Probe> m_probe;
    testing_support::WorkingFolder m_folder;
};

// Registers the binary's display; one test file of each binary calls it at namespace scope.
testing::Environment* UseDisplay(const testing_x11::ServerOptions& options);

// Where a test leaves files for a person to look at (the build tree), with the name appended.
std::string OutputPath(const std::string& name);

}  // namespace command_test
