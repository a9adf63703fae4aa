#pragma once

// The bounds of one connection to the loopback server (ConnectionLoop.h).

#include <chrono>
#include <cstddef>

struct ConnectionLimits {
    using Duration = std::chrono::steady_clock::duration;
    // From the connection's start, or the end of the previous reply, to the
    // next request's first byte (the TLS handshake included).
    Duration idle = std::chrono::seconds(5);
    // From a request's first byte to its last.
    Duration arrival = std::chrono::seconds(10);
    // To write one reply.
    Duration reply = std::chrono::seconds(30);
    // Bytes of a request's body, whatever its framing (chunks' framing
    // included).
    size_t maxBodyBytes = size_t(64) << 20;
    // Bytes of a request's line and headers: the client sends a few hundred,
    // and httplib keeps every header line it reads.
    size_t maxHeaderBytes = size_t(64) << 10;
    size_t requestsPerConnection = 5;
};
