#pragma once

#include "http/http_message.h"

#include <string>

namespace ostrel::server {

// The bytes of a reply: status line, headers and, unless the request was HEAD or the body is a
// file, the body. Text and JSON bodies of 1 KiB and more go out gzip-compressed when the client
// accepts it, and say that they vary with Accept-Encoding. Throws std::invalid_argument for a
// header that cannot be written (a handler's bug).
std::string serializeResponse(const Request& request, Response& response, bool keepAlive);

// A small JSON error reply for a request refused before it reached the router.
std::string serializeRefusal(int status, const std::string& message, bool keepAlive,
                             const Headers& extraHeaders = {});

// Fills a reply with the JSON error {"error": message}.
void replyError(Response& response, int status, const std::string& message);

// The last resort when building a reply failed: a 500 without a body that closes the connection.
// Needs no memory and cannot fail.
const std::string& fallbackFailureReply();

} // namespace ostrel::server
