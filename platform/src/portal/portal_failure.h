#pragma once

// Why a read of the screen through the desktop portal gave no picture.

namespace portal {

enum class Failure {
    NoFailure,
    NoSessionBus,       // no session bus to reach the portal on
    BusSilent,          // the session bus took the connection but did not answer within the bound
    BusLost,            // the connection to the session bus ended before the answer
    NoPortal,           // nobody on the bus offers screenshots
    PortalLeft,         // the portal left the bus before it answered
    PortalFailed,       // the portal answered with an error, or with something that is no answer
    Refused,            // the desktop, or the user in its permission dialog, said no
    Cancelled,          // the desktop answered "cancelled" (its dialog closed, or nowhere to save)
    TimedOut,           // no answer within the bound
    Stopped,            // the caller asked for the wait to end; the request was closed
    UnreadablePicture,  // the portal's file is not a picture we can read
    PictureTooLarge,    // the picture is far larger than any this display's outputs can show
    PictureTooSmall,    // the picture does not cover the block's place
};

}  // namespace portal
