#pragma once

#include "http/http_message.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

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

// The HTTPS listener. One thread owns every socket and does all TLS and socket work without
// blocking: handshakes, reading requests, writing replies, deadlines. Only complete requests
// reach the worker threads, so a slow or silent client holds a connection slot but no worker.
// Requests for which `slowLane` answers true (sign-ins, which wait for a password check) run on
// a small lane of their own so they never hold the workers other requests need.
class HttpServer {
public:
    // Answers one request on a worker thread; whatever it throws becomes a 500.
    using RequestHandler = std::function<void(const Request&, Response&)>;
    using LanePredicate = std::function<bool(const Request&)>;

    HttpServer(const std::string& certFile, const std::string& keyFile, ServerLimits limits,
               RequestHandler handler, LanePredicate slowLane);
    ~HttpServer();

    // Binds the address; port 0 picks a free one. Returns the bound port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop() is called; true when stopped that way.
    bool run();
    // Safe from any thread.
    void stop();
    bool isRunning() const { return running_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> running_{false};
};

} // namespace ostrel::server
