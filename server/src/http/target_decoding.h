#pragma once

#include "http/http_message.h"

#include <string>
#include <string_view>

namespace ostrel::server {

// Fills the request's `path` (percent-decoded, without the query) and `params` (decoded query
// parameters) from its target. The decoded path may hold any bytes, not only UTF-8: the router
// decides what to do with those.
void decodeTarget(std::string_view target, Request& request);

// %XX sequences decoded; with `plusIsSpace` also "+" (query strings). Malformed sequences stay.
std::string percentDecode(std::string_view text, bool plusIsSpace);

} // namespace ostrel::server
