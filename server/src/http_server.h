#pragma once

#include "router.h"

#include <httplib.h>
#include <memory>
#include <string>

namespace ostrel::server {

// The HTTPS listener: TLS, worker threads, request limits, access log, and the hand-over of
// every request to the router.
class HttpServer {
public:
    HttpServer(const std::string& certFile, const std::string& keyFile, int threads,
               const Router& router);

    // Binds the address; port 0 picks a free one. Returns the bound port.
    int bind(const std::string& host, int port);
    // Serves until stop() is called.
    bool run();
    void stop();
    bool isRunning() const { return server_->is_running(); }

private:
    void configure(int threads);

    const Router& router_;
    std::unique_ptr<httplib::SSLServer> server_;
};

// Largest request body accepted (bytes); a push of a full outbox batch stays well below it.
constexpr std::size_t maxRequestBody = 4 * 1024 * 1024;

} // namespace ostrel::server
