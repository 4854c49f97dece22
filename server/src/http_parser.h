#pragma once

#include "http_message.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::server {

// Reading a request head (request line and headers) from the bytes received so far.
struct HeadResult {
    enum class Kind { Incomplete, Complete, Refused };
    Kind kind = Kind::Incomplete;
    std::size_t headLength = 0; // bytes up to and including the blank line
    std::size_t bodyLength = 0; // from Content-Length
    bool expectContinue = false;
    int status = 0; // when refused: 400, 411, 413, 414, 431, 505
    std::string error;
};

constexpr std::size_t maxHeadBytes = 16 * 1024;
constexpr std::size_t maxTargetBytes = 8 * 1024;
constexpr std::size_t maxHeaderCount = 100;

// Fills `request` (all but the body) once the head is complete. A body must come with a
// Content-Length: chunked bodies would bypass the size limit, and one without any length could
// only be read until the client gives up.
HeadResult parseRequestHead(std::string_view bytes, Request& request, std::size_t maxBody);

// %XX sequences decoded; with `plusIsSpace` also "+" (query strings). Malformed sequences stay.
std::string percentDecode(std::string_view text, bool plusIsSpace);

} // namespace ostrel::server
