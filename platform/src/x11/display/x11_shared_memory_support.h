#pragma once

// Whether the server can share our memory (the MIT shared-memory extension): asked once, as the
// connection opens, with the other questions. Only a client on the server's own machine can share
// memory: over a network connection to another machine it is never tried. Over the loopback (a
// proxy, ssh's forwarding) it may work or not, and the first attach tells.

namespace x11 {

struct Connection;

struct SharedMemoryOffer {
    bool segments = false;  // segments can be attached (the extension is there, the link local enough)
    bool pixmaps = false;   // and held by the server as pixmaps of ZPixmap pixels
};

// Sends the question; needs the extension's answer.
void AskAboutSharedMemory(Connection& c);

// The server's answer (waited for only when it has not come yet).
const SharedMemoryOffer& SharedMemoryOffered(Connection& c);

}  // namespace x11
