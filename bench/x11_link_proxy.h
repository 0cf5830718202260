#pragma once

// A link between X clients and an X server, as a slow network gives one: a child process that
// listens on a TCP port of the loopback, forwards every connection to the server (by its Unix
// socket, or by TCP as a remote client's link reaches it), holds each chunk of bytes for a delay
// in each direction, and notes, with the time, every request a client sends and every reply and
// error the server sends back. It reads the byte stream only as far as the protocol's framing: the
// connection set-up, each request's length, each reply's and event's length and sequence number.
//
// The X server sees the proxy as its client. Through the Unix socket it is a local one, and a
// shared-memory segment of the program's can be attached; over TCP the server cannot tell whose
// it is, refuses the attach, and the program goes without, as over ssh -X.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench_x11 {

struct LinkEvent {
    enum Kind : std::uint8_t {
        kSetUp,       // the client's connection set-up (it waits for the answer)
        kSetUpReply,  // the server's answer to it
        kRequest,     // a request; opcode and minor (its second byte) say which
        kReply,       // a reply to the request of that sequence number
        kError,       // an error for the request of that sequence number
    };
    Kind kind;
    std::uint8_t opcode;
    std::uint8_t minor;
    std::uint32_t connection;  // connections are numbered in the order they were accepted
    std::uint64_t sequence;    // requests count from 1 on each connection
    std::int64_t ns;           // steady clock: when the client sent it, or when the client got it
};

struct LinkOptions {
    int serverDisplay = 0;       // the server's display number
    bool serverOverTcp = false;  // reach the server by TCP (it must listen there) instead of its socket
    int delayMs = 0;             // held in each direction
};

class LinkProxy {
public:
    // Starts the proxy; null, with the reason in why, when it cannot.
    static std::unique_ptr<LinkProxy> Start(const LinkOptions& options, std::string& why);
    ~LinkProxy();
    LinkProxy(const LinkProxy&) = delete;
    LinkProxy& operator=(const LinkProxy&) = delete;

    // What a client puts in DISPLAY to go through the proxy ("127.0.0.1:N", TCP).
    const std::string& DisplayName() const { return m_display; }
    // Everything noted so far, in the order noted (each direction in order; sort by time to merge).
    std::vector<LinkEvent> Events() const;
    // Connections accepted so far.
    std::uint32_t Connections() const;
    // Waits until no byte has passed either way for quietMs, for at most boundMs; false if the
    // link did not go quiet.
    bool WaitForQuiet(int quietMs, int boundMs) const;

    struct Shared;  // what the proxy's process and this one share

private:
    LinkProxy() = default;
    pid_t m_pid = -1;
    Shared* m_shared = nullptr;
    std::string m_display;
};

}  // namespace bench_x11
