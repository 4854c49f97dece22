/*
 * Builds one access log line per request and writes it to stderr, with the client's method and
 * path escaped first.
 */
#include "http/access_log.h"

#include "common/time_util.h"

#include <cstdio>

namespace ostrel::server {

std::string escapeForLog(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The unsigned value keeps the shifts in range: 0xe9 gives index 14, then 9, written as
        // \xe9, where a signed char could give a negative index.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '\\') {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

void logAccess(const std::string& peer, std::string_view method, std::string_view target,
               int status, std::uint64_t bodySize) {
    // Without a '?' find gives npos and substr keeps the whole target.
    std::string_view path = target.substr(0, target.find('?'));
    std::string line = isoNow() + " " + peer + " " + escapeForLog(method.empty() ? "-" : method) +
                       " " + escapeForLog(path.empty() ? "-" : path) + " " +
                       std::to_string(status) + " " + std::to_string(bodySize) + "\n";
    // One write per line keeps lines from different threads whole.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace ostrel::server
