/*
 * Splits a request target into a decoded path and decoded query parameters. decodeTarget cuts at
 * the first "?", and decodeQuery cuts the remainder at "&" and "=". percentDecode runs only on the
 * finished pieces, so an escaped separator stays data.
 */
#include "http/target_decoding.h"

namespace ostrel::server {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// For "a=1%262&b" this stores a = "1&2" and b with an empty value. Empty pairs, as in "a=1&&b=2",
// are skipped.
void decodeQuery(std::string_view query, Request& request) {
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty())
            continue;
        std::size_t equals = pair.find('=');
        std::string_view key = pair.substr(0, equals);
        std::string_view value =
            equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        request.params.emplace(percentDecode(key, true), percentDecode(value, true));
    }
}

} // namespace

std::string percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must lie inside the text, so a trailing "%4" is copied as it stands.
        if (c == '%' && i + 2 < text.size()) {
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += (plusIsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

void decodeTarget(std::string_view target, Request& request) {
    std::size_t question = target.find('?');
    // "+" stays a plus sign in a path; it means a space only in the query.
    request.path = percentDecode(target.substr(0, question), false);
    if (question != std::string_view::npos)
        decodeQuery(target.substr(question + 1), request);
}

} // namespace ostrel::server
