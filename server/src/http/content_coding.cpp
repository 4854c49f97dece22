/*
 * Decides from an Accept-Encoding value whether a reply may be gzipped. The value is cut at commas
 * into members, each member at semicolons into a coding and its parameters, and a quality becomes
 * an integer in thousandths. The pieces are views into the caller's text, so that text must
 * outlive them.
 */
#include "http/content_coding.h"

#include "http/header_text.h"

#include <algorithm>
#include <cctype>

namespace ostrel::server {
namespace {

// The next piece of `text` up to `separator`, taken off the front.
std::string_view takeUntil(std::string_view& text, char separator) {
    std::size_t at = text.find(separator);
    std::string_view piece = text.substr(0, at);
    // When no separator is left the text becomes empty, which ends the callers' loops.
    text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    return piece;
}

struct Member {
    std::string_view coding;
    std::optional<int> quality; // nothing: unreadable
};

Member readMember(std::string_view member) {
    // A member without a "q" parameter keeps the full quality of 1000.
    Member result{trimBlanks(takeUntil(member, ';')), 1000};
    while (!member.empty()) {
        std::string_view parameter = trimBlanks(takeUntil(member, ';'));
        std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos)
            continue;
        if (equalsIgnoringCase(trimBlanks(parameter.substr(0, equals)), "q"))
            result.quality = parseQValue(trimBlanks(parameter.substr(equals + 1)));
    }
    return result;
}

} // namespace

std::optional<int> parseQValue(std::string_view text) {
    if (text.empty() || (text[0] != '0' && text[0] != '1'))
        return std::nullopt;
    int whole = text[0] - '0';
    if (text.size() == 1)
        return whole * 1000;
    if (text[1] != '.' || text.size() > 5)
        return std::nullopt;
    int thousandths = 0;
    // Decimals weigh 100, 10 and 1: "0.25" gives 200 + 50 = 250, and "0." gives 0. The length
    // check above allows at most three.
    int scale = 100;
    for (char c : text.substr(2)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        thousandths += (c - '0') * scale;
        scale /= 10;
    }
    if (whole == 1 && thousandths != 0)
        return std::nullopt;
    return whole * 1000 + thousandths;
}

bool acceptsGzip(std::string_view acceptEncoding) {
    std::optional<int> gzip;
    std::optional<int> anyCoding;
    while (!acceptEncoding.empty()) {
        Member member = readMember(takeUntil(acceptEncoding, ','));
        int quality = member.quality.value_or(0);
        // Both names count as gzip, and the highest quality among repeats wins.
        if (equalsIgnoringCase(member.coding, "gzip") ||
            equalsIgnoringCase(member.coding, "x-gzip"))
            gzip = gzip ? std::max(*gzip, quality) : quality;
        else if (member.coding == "*")
            anyCoding = quality;
    }
    // A named gzip overrides "*": "gzip;q=0, *" gives false.
    return gzip ? *gzip > 0 : anyCoding.value_or(0) > 0;
}

} // namespace ostrel::server
