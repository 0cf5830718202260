// What the platform asks the server as the connection opens is there whichever call opens it: a
// DIB section made before any window, as a program may make one first, takes memory the server
// shares exactly when the server can share it. Each case runs in a child process whose first
// platform call is the one under test.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>

#include "memory_bitmap.h"
#include "run_in_child.h"
#include "win/gdi.h"
#include "winapi/gdi/dib_memory.h"
#include "winapi/gdi/gdi_objects.h"
#include "x11/connection/x11_connection.h"
#include "xvfb_server.h"

namespace {

TEST(FirstCall, ABitmapMadeBeforeAnythingElseSharesMemoryWhereTheServerCan)
{
    std::string why;
    auto server = testing_x11::XvfbServer::Start({}, why);
    ASSERT_NE(server, nullptr) << why;
    // 0: as expected; 1: no bitmap; 2: shared where the server cannot; 3: not shared where it can.
    const int status = RunInChild(
        [] {
            const BITMAPINFO info = testing_gdi::DibInfo(512, 512);
            void* bits = nullptr;
            HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            const GdiObjectRecord* record = LiveGdiObject(bitmap);
            if (record == nullptr || record->memory == nullptr)
                return 1;
            const bool shared = record->memory->shared != nullptr && record->memory->SharedPixmap() != 0;
            int opcode = 0, event = 0, error = 0;
            const bool serverShares = XQueryExtension(x11::Open().display, "MIT-SHM", &opcode, &event, &error) == True;
            DeleteObject(bitmap);
            if (shared != serverShares)
                return serverShares ? 3 : 2;
            return 0;
        },
        std::chrono::seconds(20));
    EXPECT_EQ(status, 0) << "1: no bitmap; 2: shared where the server cannot share; 3: not shared where it can";
}

}  // namespace
