#pragma once

// One private X server for a whole test binary: the platform opens its display once per process
// and keeps it, so the server must outlive every test. Register it at namespace scope with
// testing::AddGlobalTestEnvironment.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "xvfb_server.h"

namespace testing_x11 {

class OneXvfbServer : public testing::Environment {
public:
    void SetUp() override
    {
        std::string why;
        m_server = XvfbServer::Start({}, why);
        ASSERT_NE(m_server, nullptr) << why;
    }
    void TearDown() override { m_server.reset(); }

private:
    std::unique_ptr<XvfbServer> m_server;
};

}  // namespace testing_x11
