#pragma once

#include "http/http_message.h"
#include "transport/reply.h"
#include "transport/server_limits.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace ostrel::server {

// The HTTPS listener. One thread owns every socket and does all TLS and socket work without
// blocking: accepting, the event loop, deadlines; each connection's own steps are a Connection's.
// Only complete requests reach the worker threads, so a slow or silent client holds a connection
// slot but no worker. Requests for which `slowLane` answers true (sign-ins, which wait for a
// password check) run on a small lane of their own so they never hold the workers other requests
// need.
class HttpServer {
public:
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
