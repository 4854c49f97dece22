/*
 * Turns a reply into the bytes to send over HTTP/1.1. serializeResponse may first compress the
 * body and adjust the headers to match, then hands status, headers and final length to bytesOf;
 * serializeRefusal builds a JSON body and takes the same path. There, head checks and assembles
 * the header block, and a Beast serializer flattens the message into one string. The Response is
 * altered on the way: its body may be swapped for the compressed form and is moved out when sent,
 * so one Response serves one call.
 */
#include "http/response_writer.h"

#include "http/content_coding.h"

#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <zlib.h>

namespace ostrel::server {
namespace {

namespace http = boost::beast::http;

constexpr std::size_t minCompressedSize = 1024;

// Tests prefixes, so parameters after the type do not matter: "text/html; charset=utf-8" passes,
// "image/png" does not. The comparison is case-sensitive.
bool compressibleType(const std::string& type) {
    return type.rfind("text/", 0) == 0 || type.rfind("application/json", 0) == 0;
}

// Compresses in a single deflate call. On false the output may hold partial data, so the caller
// must keep using the input.
bool gzip(const std::string& input, std::string& output) {
    z_stream stream{};
    // The fastest level: JSON still shrinks several times, at a fraction of the default level's
    // processor time, which a first synchronisation pays on every one of its pages.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound needs the initialised stream, and its worst-case size gives the one Z_FINISH
    // call below room for the whole result.
    output.resize(deflateBound(&stream, input.size()));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    int result = deflate(&stream, Z_FINISH);
    // Cuts the worst-case buffer down to the bytes written.
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

// Caches and clients pick the stored reply by the headers named in Vary.
void addVary(Response& response, const std::string& name) {
    std::string vary = response.header("Vary");
    if (vary.find(name) != std::string::npos)
        return;
    // Extends an existing list instead of losing it: "Origin" becomes "Origin, Accept-Encoding".
    response.setHeader("Vary", vary.empty() ? name : vary + ", " + name);
}

// Refusing CR and LF keeps a value from ending its line early and starting another header. Names
// are held to printable ASCII without spaces or colons; values may also contain tabs, spaces and
// bytes from 0x80 up.
bool writableHeader(const std::string& name, const std::string& value) {
    if (name.empty())
        return false;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f || c == ':')
            return false;
    }
    for (char c : value) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f)
            return false;
    }
    return true;
}

// Builds the header block for replies with and without a body. Throws std::invalid_argument on the
// first header that writableHeader rejects, before any bytes exist.
http::response_header<> head(int status, const Headers& headers, std::uint64_t length,
                             bool keepAlive) {
    http::response_header<> header;
    header.version(11);
    header.result(static_cast<unsigned>(status));
    if (std::string_view reason = reasonPhrase(status); reason != "Unknown")
        header.reason(boost::beast::string_view(reason.data(), reason.size()));
    for (const auto& [name, value] : headers) {
        if (!writableHeader(name, value))
            throw std::invalid_argument("a reply header cannot be written: " + name);
        // These two are set below from the real length and the connection's state, so a handler's
        // own values are dropped here. insert, unlike set, keeps repeated names such as several
        // Set-Cookie lines.
        if (http::string_to_field(name) != http::field::content_length &&
            http::string_to_field(name) != http::field::connection)
            header.insert(name, value);
    }
    header.set(http::field::content_length, std::to_string(length));
    header.set(http::field::connection, keepAlive ? "keep-alive" : "close");
    return header;
}

// Drives the serializer in memory instead of on a socket: each next call offers some buffers,
// which are appended to the string.
template <class Body> std::string bytesOf(http::response<Body>& message) {
    http::response_serializer<Body> serializer(message);
    std::string out;
    boost::system::error_code error;
    while (!serializer.is_done()) {
        serializer.next(error, [&](boost::system::error_code& failed, const auto& buffers) {
            failed = {};
            std::size_t taken = 0;
            for (auto buffer : boost::beast::buffers_range_ref(buffers)) {
                out.append(static_cast<const char*>(buffer.data()), buffer.size());
                taken += buffer.size();
            }
            // The serializer advances only by what is consumed; without this call the loop would
            // receive the same buffers again.
            serializer.consume(taken);
        });
        if (error)
            throw std::runtime_error("cannot write a reply: " + error.message());
    }
    return out;
}

// With a body of its own the whole message; a HEAD reply or a file's head carries the length
// only, and a file follows from the socket thread.
std::string bytesOf(int status, const Headers& headers, std::uint64_t length, bool keepAlive,
                    std::string* body) {
    // The empty body adds no bytes, yet Content-Length still states the length passed in.
    if (!body) {
        http::response<http::empty_body> message(head(status, headers, length, keepAlive));
        return bytesOf(message);
    }
    http::response<http::string_body> message(head(status, headers, length, keepAlive),
                                              std::move(*body));
    return bytesOf(message);
}

} // namespace

std::string serializeResponse(const Request& request, Response& response, bool keepAlive) {
    if (response.filePath.empty() && response.body.size() >= minCompressedSize &&
        compressibleType(response.header("Content-Type"))) {
        // Set even when the reply stays uncompressed, because a cache must not give that copy to
        // clients whose Accept-Encoding differs.
        addVary(response, "Accept-Encoding");
        std::string compressed;
        if (acceptsGzip(request.header("Accept-Encoding")) && gzip(response.body, compressed)) {
            response.body = std::move(compressed);
            response.setHeader("Content-Encoding", "gzip");
        }
    }
    // Decided after compression, so a HEAD reply carries the same Content-Encoding and
    // Content-Length as the matching GET.
    bool withBody = request.method != "HEAD" && response.filePath.empty();
    return bytesOf(response.status, response.headers, response.bodySize(), keepAlive,
                   withBody ? &response.body : nullptr);
}

std::string serializeRefusal(int status, const std::string& message, bool keepAlive,
                             const Headers& extraHeaders) {
    Headers headers = extraHeaders;
    headers.emplace("Content-Type", "application/json");
    // Bytes that are not valid UTF-8 become replacement characters; by default dump would throw on
    // them.
    std::string body = nlohmann::json{{"error", message}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
    return bytesOf(status, headers, body.size(), keepAlive, &body);
}

void replyError(Response& response, int status, const std::string& message) {
    response.status = status;
    // Messages may quote what a client sent, which need not be UTF-8.
    response.setContent(nlohmann::json{{"error", message}}.dump(
                            -1, ' ', false, nlohmann::json::error_handler_t::replace),
                        "application/json");
}

const std::string& fallbackFailureReply() {
    // Static, so the returned reference stays valid after the call.
    static const std::string reply = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: "
                                     "0\r\nConnection: close\r\n\r\n";
    return reply;
}

} // namespace ostrel::server
