#include "http/request_reader.h"

#include "http/header_text.h"
#include "http/target_decoding.h"

#include <algorithm>
#include <array>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cctype>
#include <limits>
#include <optional>
#include <string_view>

namespace ostrel::server {
namespace {

namespace http = boost::beast::http;
using Parser = http::request_parser<http::string_body>;

constexpr std::array<std::string_view, 7> knownMethods = {"GET",   "HEAD",   "POST",   "PUT",
                                                          "PATCH", "DELETE", "OPTIONS"};

std::string_view view(boost::beast::string_view text) {
    return {text.data(), text.size()};
}

RequestReader::Step refusal(int status, std::string error) {
    RequestReader::Step step;
    step.kind = RequestReader::Step::Kind::Refused;
    step.status = status;
    step.error = std::move(error);
    return step;
}

// A well-formed request line of another HTTP version ("GET / HTTP/2.0"), whole or still
// waiting for its line end.
bool speaksOtherHttp(std::string_view bytes) {
    std::string_view line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (std::count(line.begin(), line.end(), ' ') != 2 || line.size() < 9)
        return false;
    std::string_view version = line.substr(line.size() - 9);
    auto digit = [](char c) {
        return c >= '0' && c <= '9';
    };
    return version.substr(0, 6) == " HTTP/" && digit(version[6]) && version[7] == '.' &&
           digit(version[8]) && version != " HTTP/1.1" && version != " HTTP/1.0";
}

RequestReader::Step stepOf(RequestReader::Step::Kind kind) {
    RequestReader::Step step;
    step.kind = kind;
    return step;
}

} // namespace

struct RequestReader::State {
    std::size_t maxBody;
    std::optional<Parser> parser;
    bool headChecked = false;
    std::size_t consumed = 0; // bytes of the current request the parser has taken
    Request request;

    void begin() {
        parser.emplace();
        parser->header_limit(static_cast<std::uint32_t>(maxHeadBytes));
        // The body limit is applied once the head says how the body comes (checkHead); until then
        // the parser must not refuse a length on its own.
        parser->body_limit(std::numeric_limits<std::uint64_t>::max());
        headChecked = false;
        consumed = 0;
        request = Request();
    }

    Step refusalFor(const boost::system::error_code& error, const std::string& bytes) {
        if (error == http::error::header_limit) {
            // A request line that alone fills the head is an address too long. (The parser may
            // already have taken the line, or still hold it in `bytes`.)
            std::size_t lineEnd = bytes.find("\r\n");
            if (consumed == 0 && (lineEnd == std::string::npos || lineEnd > maxTargetBytes + 32))
                return refusal(414, "request address too long");
            return refusal(431, "request headers too large");
        }
        if (error == http::error::bad_version && speaksOtherHttp(bytes))
            return refusal(505, "only HTTP/1.1 is spoken here");
        if (error == http::error::body_limit)
            return refusal(413, "request body too large");
        return refusal(400, "unreadable request: " + error.message());
    }

    // Our rules for a head the parser accepted; fills `request` but for the body.
    Step checkHead() {
        const auto& message = parser->get();
        std::string_view method = view(message.method_string());
        std::string_view target = view(message.target());
        request.method = method;
        request.target = target;
        if (std::find(knownMethods.begin(), knownMethods.end(), method) == knownMethods.end())
            return refusal(400, "unknown request method");
        if (target.size() > maxTargetBytes)
            return refusal(414, "request address too long");
        if (target.empty() || target.front() != '/')
            return refusal(400, "malformed request address");
        unsigned version = message.version();
        if (version != 10 && version != 11)
            return refusal(505, "only HTTP/1.1 is spoken here");
        request.version = version == 11 ? "HTTP/1.1" : "HTTP/1.0";
        std::size_t fields = 0;
        for (const auto& field : message) {
            if (++fields > maxHeaderCount)
                return refusal(431, "too many request headers");
            request.headers.emplace(std::string(view(field.name_string())),
                                    std::string(view(field.value())));
        }
        decodeTarget(target, request);

        // HTTP/1.1 names the host it asks; a request naming none or several is malformed.
        std::size_t hosts = request.headers.count("Host");
        if (hosts > 1 || (version == 11 && hosts == 0))
            return refusal(400, "name the host in exactly one Host header");

        bool chunked = false;
        if (request.hasHeader("Transfer-Encoding")) {
            if (version == 10 || !parser->chunked())
                return refusal(400, "malformed Transfer-Encoding");
            if (!equalsIgnoringCase(trimBlanks(request.header("Transfer-Encoding")), "chunked"))
                return refusal(501, "no transfer coding but chunked is understood");
            chunked = true;
        }
        bool hasLength = request.hasHeader("Content-Length");
        bool sendsBody = method == "POST" || method == "PUT" || method == "PATCH";
        if (sendsBody && !hasLength && !chunked)
            return refusal(411, "send the request body with a Content-Length header");

        std::string expect = request.header("Expect");
        if (!expect.empty() && !equalsIgnoringCase(trimBlanks(expect), "100-continue"))
            return refusal(400, "unsupported Expect header");

        std::uint64_t length = hasLength ? parser->content_length().value_or(0) : 0;
        if (hasLength && length > maxBody) {
            Step tooLarge = stepOf(Step::Kind::TooLarge);
            tooLarge.bodyLength = length;
            return tooLarge;
        }
        // Chunked bodies count against the same limit as they arrive.
        parser->body_limit(static_cast<std::uint64_t>(maxBody));
        Step head = stepOf(Step::Kind::HeadComplete);
        head.expectContinue = !expect.empty() && (chunked || length > 0);
        return head;
    }

    Step read(std::string& bytes) {
        if (!parser)
            begin();
        if (!parser->got_some()) {
            // Blank lines before a request line are tolerated.
            std::size_t blank = 0;
            while (bytes.compare(blank, 2, "\r\n") == 0)
                blank += 2;
            bytes.erase(0, blank);
            if (bytes == "\r")
                return stepOf(Step::Kind::Incomplete); // its line feed is still on the way
        }
        for (;;) {
            if (headChecked && parser->is_done()) {
                request.body = std::move(parser->get().body());
                return stepOf(Step::Kind::Complete);
            }
            if (bytes.empty())
                return stepOf(Step::Kind::Incomplete);
            boost::system::error_code error;
            std::size_t used = parser->put(boost::asio::buffer(bytes.data(), bytes.size()), error);
            bytes.erase(0, used);
            consumed += used;
            if (error && error != http::error::need_more)
                return refusalFor(error, bytes);
            if (parser->is_header_done() && !headChecked) {
                headChecked = true;
                return checkHead();
            }
            if (error == http::error::need_more || used == 0) {
                // Past the head only a chunk header or trailer can wait for more bytes; neither
                // may grow without bound.
                if (headChecked && bytes.size() > maxHeadBytes)
                    return refusal(400, "unreadable request: chunk header too long");
                return stepOf(Step::Kind::Incomplete);
            }
        }
    }
};

RequestReader::RequestReader(std::size_t maxBody) : state_(std::make_unique<State>()) {
    state_->maxBody = maxBody;
}

RequestReader::~RequestReader() = default;

RequestReader::Step RequestReader::read(std::string& bytes) {
    return state_->read(bytes);
}

Request RequestReader::take() {
    Request request = std::move(state_->request);
    state_->parser.reset();
    state_->request = Request();
    return request;
}

const Request& RequestReader::partial() const {
    return state_->request;
}

bool RequestReader::started() const {
    return state_->parser && state_->parser->got_some();
}

} // namespace ostrel::server
