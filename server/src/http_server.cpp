#include "http_server.h"

#include "time_util.h"

#include <cstdio>
#include <stdexcept>

namespace ostrel::server {
namespace {

// The library compresses with brotli whenever a client accepts it, at a setting that costs about
// 0.8 s per large sync page (gzip: 0.06 s). Dropping "br" from what the client accepts makes large
// replies go out gzip-compressed instead. The request object is the library's own, not const.
void preferGzip(httplib::Request& request) {
    auto it = request.headers.find("Accept-Encoding");
    if (it == request.headers.end() || it->second.find("br") == std::string::npos) {
        return;
    }
    std::string kept;
    std::size_t start = 0;
    const std::string& value = it->second;
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string::npos) {
            comma = value.size();
        }
        std::string token = value.substr(start, comma - start);
        token.erase(0, token.find_first_not_of(' '));
        if (!token.empty() && token.rfind("br", 0) != 0) {
            kept += (kept.empty() ? "" : ", ") + token;
        }
        start = comma + 1;
    }
    it->second = kept;
}

// One line per request. Only the path is written: query strings can carry print-link tokens,
// and headers (bearer tokens) and bodies (passwords) are never logged.
void logRequest(const httplib::Request& request, const httplib::Response& response) {
    std::string line = isoNow() + " " + request.remote_addr + " " + request.method + " " +
                       request.path + " " + std::to_string(response.status) + " " +
                       std::to_string(response.body.size()) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string statusText(int status) {
    switch (status) {
    case 400:
        return "bad request";
    case 404:
        return "not found";
    case 405:
        return "method not allowed";
    case 413:
        return "request body too large";
    case 414:
        return "request address too long";
    case 431:
        return "request headers too large";
    default:
        return "request failed with status " + std::to_string(status);
    }
}

} // namespace

HttpServer::HttpServer(const std::string& certFile, const std::string& keyFile, int threads,
                       const Router& router)
    : router_(router),
      server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())) {
    if (!server_->is_valid())
        throw std::runtime_error("cannot load the TLS certificate " + certFile + " or key " +
                                 keyFile);
    configure(threads);
}

void HttpServer::configure(int threads) {
    // Keep-alive connections hold a worker each, so the pool is larger than the core count.
    server_->new_task_queue = [threads] {
        return new httplib::ThreadPool(threads);
    };
    server_->set_tcp_nodelay(true);
    server_->set_payload_max_length(maxRequestBody);
    server_->set_keep_alive_timeout(5);
    server_->set_read_timeout(10);
    server_->set_write_timeout(10);

    // Chunked bodies would bypass the payload limit, and a body without any length would be read
    // until the read timeout: only bodies with a Content-Length are accepted.
    server_->set_pre_routing_handler(
        [](const httplib::Request& request, httplib::Response& response) {
            bool sendsBody =
                request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
            if (request.has_header("Transfer-Encoding") ||
                (sendsBody && !request.has_header("Content-Length"))) {
                // The unread body would otherwise be taken for the next request.
                response.set_header("Connection", "close");
                replyError(response, 411, "send the request body with a Content-Length header");
                return httplib::Server::HandlerResponse::Handled;
            }
            preferGzip(const_cast<httplib::Request&>(request));
            return httplib::Server::HandlerResponse::Unhandled;
        });
    // Errors raised inside the library (bad request line, body too large, unknown method) get
    // the same JSON shape as ours; replies that already carry a body are left alone.
    server_->set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            if (response.body.empty()) {
                // A request the library could not parse leaves the stream in an unknown state.
                response.set_header("Connection", "close");
                replyError(response, response.status, statusText(response.status));
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    server_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            replyError(response, 500, "internal error");
        });
    server_->set_logger(logRequest);

    auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
        router_.dispatch(request, response);
    };
    server_->Get(".*", dispatch);
    server_->Post(".*", dispatch);
    server_->Put(".*", dispatch);
    server_->Patch(".*", dispatch);
    server_->Delete(".*", dispatch);
    server_->Options(".*", dispatch);
}

int HttpServer::bind(const std::string& host, int port) {
    if (port == 0)
        return server_->bind_to_any_port(host);
    return server_->bind_to_port(host, port) ? port : -1;
}

bool HttpServer::run() {
    return server_->listen_after_bind();
}

void HttpServer::stop() {
    server_->stop();
}

} // namespace ostrel::server
