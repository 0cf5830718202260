#include "portal/portal_screen_read.h"

#include "portal/portal_block_mapping.h"
#include "portal/portal_picture.h"
#include "portal/portal_picture_file.h"
#include "portal/portal_screenshot.h"
#include "x11/connection/x11_connection.h"
#include "x11/display/x11_output_layout.h"

namespace portal {

Failure ReadScreenBlock(int x, int y, int width, int height, screen::Rows rows, const std::function<void()>& serve,
                        const std::function<bool()>& stop)
{
    x11::Connection& c = x11::Open();
    XFlush(c.display);
    WaitFor wait;
    wait.displayFd = ConnectionNumber(c.display);
    // What the windows drew while served goes to the server before the wait sleeps again.
    wait.serve = [&] {
        if (serve)
            serve();
        XFlush(c.display);
    };
    wait.stop = stop;
    wait.bound = AnswerBound();
    const ScreenshotAnswer answer = TakeScreenshot(wait);
    if (answer.failure != Failure::NoFailure)
        return answer.failure;

    const x11::ScreenArea layout = x11::LayoutBounds(x11::ActiveOutputs(c), c.width, c.height);
    const PictureBound bound = BoundFor(layout);
    const PictureFile file(answer.path);
    std::vector<unsigned char> bytes;
    switch (file.ReadAll(bound.bytes, bytes)) {
    case PictureFile::Read::Read: break;
    case PictureFile::Read::Unreadable: return Failure::UnreadablePicture;
    case PictureFile::Read::TooLarge: return Failure::PictureTooLarge;
    }
    Picture picture;
    switch (DecodePortalPicture(bytes, bound, picture)) {
    case Decoded::Read: break;
    case Decoded::Unreadable: return Failure::UnreadablePicture;
    case Decoded::TooLarge: return Failure::PictureTooLarge;
    }
    bytes = {};
    const BlockMapping mapping(layout, picture.width, picture.height);
    if (!mapping.Covers(x, y, width, height))
        return Failure::PictureTooSmall;
    for (int j = 0; j < height; ++j) {
        std::uint32_t* row = rows.top + static_cast<std::ptrdiff_t>(j) * rows.stride;
        const int pictureY = mapping.PictureY(y + j);
        for (int i = 0; i < width; ++i)
            row[i] = picture.At(mapping.PictureX(x + i), pictureY);
    }
    // It has served as this request's picture: a file the portal made for this press goes. A
    // file that is anything else stays, whatever the answer said.
    file.RemoveIfMadeFor(answer.requested);
    return Failure::NoFailure;
}

}  // namespace portal
