#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::server {

// One line per request on stderr: time, peer, method, path, status, body size. The path is
// written as received (still percent-encoded) without its query, which can carry print-link
// signatures; headers (bearer tokens) and bodies (passwords) are never logged.
void logAccess(const std::string& peer, std::string_view method, std::string_view target,
               int status, std::uint64_t bodySize);

// Control characters, bytes outside ASCII and the backslash written as \xNN, so a client cannot
// forge log lines or send escape sequences to a terminal.
std::string escapeForLog(std::string_view text);

} // namespace ostrel::server
