/*
 * Parses a request head out of the bytes received so far and decides how its body is to be read.
 * parseRequestHead waits for the blank line, checks the request line, fills in path and
 * parameters, collects the headers and then judges Content-Length and Expect. The result is
 * incomplete, refused with a status, or complete; an oversized body is reported as complete but
 * with a status. The request is filled along the way, so a late refusal can leave it partly set.
 */
#include "http_parser.h"

#include <algorithm>
#include <charconv>

namespace ostrel::server {
namespace {

constexpr std::string_view knownMethods[] = {"GET",   "HEAD",   "POST",   "PUT",
                                             "PATCH", "DELETE", "OPTIONS"};

// The characters HTTP allows in a header name. Spaces are not among them, so "Host : x" and
// indented continuation lines are refused.
bool isTokenChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c)))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Tabs and bytes from 0x80 up pass; other control characters and DEL do not.
bool isVisibleText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Lengths stay zero in a refusal, so the caller learns nothing about where the body ends.
HeadResult refuse(int status, std::string error) {
    HeadResult result;
    result.kind = HeadResult::Kind::Refused;
    result.status = status;
    result.error = std::move(error);
    return result;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Splits before decoding, so "%26" inside a value does not end the pair. A key without "=" gets an
// empty value.
void parseQuery(std::string_view query, Request& request) {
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
        // Needs two characters after the "%": "%41" gives "A", while "%4" and "%zz" are copied
        // unchanged.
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

// Each call starts again from the first byte, and the request is untouched while the head is
// incomplete. Pass a request without headers, since any already present count toward the limit and
// the Content-Length checks.
HeadResult parseRequestHead(std::string_view bytes, Request& request, std::size_t maxBody) {
    // Blank lines before a request line are tolerated.
    std::size_t start = 0;
    while (bytes.substr(start, 2) == "\r\n")
        start += 2;
    std::size_t end = bytes.find("\r\n\r\n", start);
    if (end == std::string_view::npos) {
        // Gives up early on an endless first line. The longest acceptable one has 7 + 1 + 8192 + 1
        // + 8 = 8210 bytes, so more than 8224 without a line end cannot become valid.
        std::size_t lineEnd = bytes.find("\r\n", start);
        if (lineEnd == std::string_view::npos && bytes.size() - start > maxTargetBytes + 32)
            return refuse(414, "request address too long");
        if (bytes.size() > maxHeadBytes)
            return refuse(431, "request headers too large");
        return {};
    }
    // The same limit for a head that arrives whole, counting the four bytes of the blank line.
    if (end + 4 > maxHeadBytes)
        return refuse(431, "request headers too large");

    std::string_view head = bytes.substr(start, end - start);
    std::size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    std::string_view rest =
        lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);

    // Request line: METHOD SP target SP HTTP/1.x
    std::size_t firstSpace = line.find(' ');
    // Searching from both ends puts any extra spaces into the target, where the blank check below
    // refuses them. Equal positions mean there is only one space.
    std::size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace)
        return refuse(400, "malformed request line");
    std::string_view method = line.substr(0, firstSpace);
    std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    std::string_view version = line.substr(lastSpace + 1);
    if (std::find(std::begin(knownMethods), std::end(knownMethods), method) ==
        std::end(knownMethods))
        return refuse(400, "unknown request method");
    if (target.size() > maxTargetBytes)
        return refuse(414, "request address too long");
    // isVisibleText lets tabs through, hence the separate search for blanks.
    if (target.empty() || target.front() != '/' || !isVisibleText(target) ||
        target.find_first_of(" \t") != std::string_view::npos)
        return refuse(400, "malformed request address");
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return version.rfind("HTTP/", 0) == 0 ? refuse(505, "only HTTP/1.1 is spoken here")
                                              : refuse(400, "malformed request line");
    request.method = method;
    request.target = target;
    request.version = version;
    std::size_t question = target.find('?');
    // Cut at "?" before decoding: "/a%3Fb?x=1" gives the path "/a?b" and the query "x=1".
    request.path = percentDecode(target.substr(0, question), false);
    if (question != std::string_view::npos)
        parseQuery(target.substr(question + 1), request);

    while (!rest.empty()) {
        std::size_t next = rest.find("\r\n");
        std::string_view field = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 2);
        std::size_t colon = field.find(':');
        if (colon == 0 || colon == std::string_view::npos)
            return refuse(400, "malformed header line");
        std::string_view name = field.substr(0, colon);
        if (!std::all_of(name.begin(), name.end(), isTokenChar))
            return refuse(400, "malformed header name");
        std::string_view value = trimBlanks(field.substr(colon + 1));
        if (!isVisibleText(value))
            return refuse(400, "control characters in a header");
        // Checked before adding, so the 100th header is accepted and the 101st refused.
        if (request.headers.size() >= maxHeaderCount)
            return refuse(431, "too many request headers");
        request.headers.emplace(std::string(name), std::string(value));
    }

    HeadResult result;
    result.kind = HeadResult::Kind::Complete;
    // Counted from the start of the buffer, skipped blank lines included: "\r\nGET /
    // HTTP/1.1\r\n\r\n" gives 2 + 14 + 4 = 20. The body begins at this offset.
    result.headLength = end + 4;
    if (request.hasHeader("Transfer-Encoding"))
        return refuse(411, "send the request body with a Content-Length header");
    // Repeated lengths are tolerated only when their text is identical: "5" twice passes, "5" with
    // "05" is refused.
    auto lengths = request.headers.equal_range("Content-Length");
    std::string lengthText;
    for (auto it = lengths.first; it != lengths.second; ++it) {
        if (!lengthText.empty() && it->second != lengthText)
            return refuse(400, "conflicting Content-Length headers");
        lengthText = it->second;
    }
    bool sendsBody =
        request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
    // Without the header, methods that do not send a body get a length of zero.
    if (lengths.first == lengths.second) {
        if (sendsBody)
            return refuse(411, "send the request body with a Content-Length header");
    } else {
        std::uint64_t length = 0;
        auto [ptr, error] =
            std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
        // Too large either because the digits overflow 64 bits or because the whole number exceeds
        // maxBody; a body of exactly maxBody bytes passes.
        if (error == std::errc::result_out_of_range ||
            (error == std::errc() && ptr == lengthText.data() + lengthText.size() &&
             length > maxBody)) {
            result.status = 413;
            result.error = "request body too large";
            // An overflowing length has no usable value, so the largest one stands in. This return
            // comes before Expect is read, so expectContinue stays false.
            result.bodyLength = error == std::errc() ? length : UINT64_MAX;
            return result; // Complete with a status: the caller discards the body, then refuses
        }
        // from_chars takes no sign or leading blank and stops at the first non-digit, so "+5" and
        // "12a" both end here.
        if (error != std::errc() || ptr != lengthText.data() + lengthText.size())
            return refuse(400, "malformed Content-Length");
        result.bodyLength = length;
    }
    std::string expect = request.header("Expect");
    // There is nothing to invite the client to send when the body is empty.
    result.expectContinue = !expect.empty() && result.bodyLength > 0;
    if (!expect.empty() && expect != "100-continue" && expect != "100-Continue")
        return refuse(400, "unsupported Expect header");
    return result;
}

} // namespace ostrel::server
