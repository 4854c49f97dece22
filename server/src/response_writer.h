#pragma once

#include "http_message.h"

#include <string>

namespace ostrel::server {

// The bytes of a reply: status line, headers and, unless the request was HEAD or the body is a
// file, the body. Text and JSON bodies go out gzip-compressed when the client accepts it.
std::string serializeResponse(const Request& request, Response& response, bool keepAlive);

// A small JSON error reply for a request refused before it reached the router.
std::string serializeRefusal(int status, const std::string& message, bool keepAlive,
                             const Headers& extraHeaders = {});

} // namespace ostrel::server
