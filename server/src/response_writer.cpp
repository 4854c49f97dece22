/*
 * Turns a reply into the bytes to send. serializeResponse() may replace the body with its
 * compressed form and only then builds the head, because Content-Length must count the final
 * bytes. For a file reply it returns just the head. serializeRefusal() builds a complete JSON
 * error without needing a Request.
 */
#include "response_writer.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

namespace ostrel::server {
namespace {

constexpr std::size_t minCompressedSize = 1024;

bool compressibleType(const std::string& type) {
    return type.rfind("text/", 0) == 0 || type.rfind("application/json", 0) == 0;
}

bool acceptsGzip(const std::string& acceptEncoding) {
    std::size_t start = 0;
    while (start < acceptEncoding.size()) {
        std::size_t comma = acceptEncoding.find(',', start);
        std::string item = acceptEncoding.substr(
            start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? acceptEncoding.size() : comma + 1;
        item.erase(0, item.find_first_not_of(' '));
        if (item.rfind("gzip", 0) != 0)
            continue;
        std::size_t q = item.find("q=");
        // A plain "gzip" is accepted, while "gzip;q=0" is a refusal. The added "0" lets an empty
        // value parse as 0 and ".5" as 0.5.
        return q == std::string::npos || std::stod("0" + item.substr(q + 2)) > 0;
    }
    return false;
}

bool gzip(const std::string& input, std::string& output) {
    z_stream stream{};
    // Window bits of 31 are 15 for the largest window plus 16, which asks zlib for a gzip header
    // and trailer.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound() allows for the worst case, so a single deflate() call with Z_FINISH can
    // complete the stream. The unused room is cut off afterwards.
    output.resize(deflateBound(&stream, input.size()));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    int result = deflate(&stream, Z_FINISH);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

std::string head(int status, const Headers& headers, std::uint64_t length, bool keepAlive) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    // These two are written below from the actual length and keepAlive, so a value set by a
    // handler can't contradict them.
    for (const auto& [name, value] : headers)
        if (name != "Content-Length" && name != "Connection")
            text += name + ": " + value + "\r\n";
    text += "Content-Length: " + std::to_string(length) + "\r\n";
    text += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return text;
}

} // namespace

std::string serializeResponse(const Request& request, Response& response, bool keepAlive) {
    // A HEAD reply still goes through compression, so that its Content-Length and Content-Encoding
    // match those of the same GET.
    bool headOnly = request.method == "HEAD";
    if (response.filePath.empty() && response.body.size() >= minCompressedSize &&
        compressibleType(response.header("Content-Type")) &&
        acceptsGzip(request.header("Accept-Encoding"))) {
        std::string compressed;
        if (gzip(response.body, compressed)) {
            response.body = std::move(compressed);
            response.setHeader("Content-Encoding", "gzip");
        }
    }
    std::string text = head(response.status, response.headers, response.bodySize(), keepAlive);
    if (!headOnly && response.filePath.empty())
        text += response.body;
    return text;
}

std::string serializeRefusal(int status, const std::string& message, bool keepAlive,
                             const Headers& extraHeaders) {
    Headers headers = extraHeaders;
    headers.emplace("Content-Type", "application/json");
    std::string body = nlohmann::json{{"error", message}}.dump();
    return head(status, headers, body.size(), keepAlive) + body;
}

} // namespace ostrel::server
