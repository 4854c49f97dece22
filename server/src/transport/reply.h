#pragma once

#include "http/http_message.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ostrel::server {

// Answers one request on a worker thread; whatever it throws becomes a 500.
using RequestHandler = std::function<void(const Request&, Response&)>;

// What a worker hands back to the socket thread: the bytes to send, then the file to stream, if
// any, and whether the connection closes afterwards.
struct Reply {
    std::uint64_t connection = 0;
    std::string bytes;
    std::string filePath;
    std::uint64_t fileSize = 0;
    bool close = false;
};

// Runs the handler and serializes its answer, with the access log line. Never throws: whatever
// the handler, the serializer or a helper throws becomes a 500 for this request and one log line.
Reply replyTo(const RequestHandler& handler, const Request& request,
              bool lastOnConnection) noexcept;

} // namespace ostrel::server
