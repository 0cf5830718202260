#include "portal/portal_screen_read.h"

#include <ctime>

#include "portal/portal_block_mapping.h"
#include "portal/portal_picture.h"
#include "portal/portal_screenshot.h"
#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_output_layout.h"

namespace portal {

Failure ReadScreenBlock(int x, int y, int width, int height, screen::Rows rows, const std::function<void()>& serve)
{
    x11::Connection& c = x11::Open();
    XFlush(c.display);
    WaitFor wait;
    wait.displayFd = ConnectionNumber(c.display);
    wait.serve = serve;
    wait.bound = AnswerBound();
    const std::time_t requested = std::time(nullptr);
    const ScreenshotAnswer answer = TakeScreenshot(wait);
    if (answer.failure != Failure::NoFailure)
        return answer.failure;

    Picture picture;
    if (!ReadPortalPicture(answer.path, requested, picture))
        return Failure::UnreadablePicture;
    const BlockMapping mapping(x11::LayoutBounds(x11::ActiveOutputs(), c.width, c.height), picture.width,
                               picture.height);
    if (!mapping.Covers(x, y, width, height))
        return Failure::PictureTooSmall;
    for (int j = 0; j < height; ++j) {
        std::uint32_t* row = rows.top + static_cast<std::ptrdiff_t>(j) * rows.stride;
        const int pictureY = mapping.PictureY(y + j);
        for (int i = 0; i < width; ++i)
            row[i] = picture.At(mapping.PictureX(x + i), pictureY);
    }
    return Failure::NoFailure;
}

}  // namespace portal
