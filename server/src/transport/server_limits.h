#pragma once

#include <chrono>
#include <cstddef>

namespace ostrel::server {

// Largest request body accepted (bytes); a push of a full outbox batch stays well below it.
constexpr std::size_t maxRequestBody = 4 * 1024 * 1024;

struct ServerLimits {
    int workers = 8;                   // threads running handlers (never waiting on a client)
    int maxConnectionsPerAddress = 64; // open connections one client address may hold
    int maxConnections = 4096;
    // One deadline from accepting a connection (or from the first byte of a later request on it)
    // to a complete request head, TLS handshake included.
    std::chrono::milliseconds headTimeout{5000};
    std::chrono::milliseconds bodyTimeout{30000};
    std::chrono::milliseconds idleTimeout{5000};   // keep-alive wait for the next request
    std::chrono::milliseconds writeTimeout{30000}; // without any progress
};

} // namespace ostrel::server
