#pragma once

// Why a read of the screen through the desktop portal gave no picture.

namespace portal {

enum class Failure {
    NoFailure,
    NoSessionBus,       // no session bus to reach the portal on
    NoPortal,           // nobody on the bus offers screenshots
    Refused,            // the desktop, or the user in its permission dialog, said no
    Cancelled,          // the user closed the permission dialog
    TimedOut,           // no answer within the bound
    UnreadablePicture,  // the portal's file is not a picture we can read
    PictureTooSmall,    // the picture does not cover the block's place
};

}  // namespace portal
