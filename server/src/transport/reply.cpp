/*
 * Turns one request into the bytes of its answer, with two layers of failure handling. replyTo()
 * calls answer(), which runs the handler, puts a 500 in place of its answer when it throws a
 * standard exception, then settles keep-alive, serializes and logs. What escapes answer() goes to
 * failure(), which builds a bare 500 and closes the connection.
 */
#include "transport/reply.h"

#include "http/access_log.h"
#include "http/response_writer.h"

#include <cctype>
#include <cstdio>
#include <exception>

namespace ostrel::server {
namespace {

// Only `value` is lowered, so `token` must be given in lower case.
bool hasToken(const std::string& value, const char* token) {
    std::string lower;
    for (char c : value)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(token) != std::string::npos;
}

// HTTP/1.0 closes unless the client asks to keep the connection; later versions keep it unless the
// client asks to close.
bool clientKeepsAlive(const Request& request) {
    std::string connection = request.header("Connection");
    if (request.version == "HTTP/1.0")
        return hasToken(connection, "keep-alive");
    return !hasToken(connection, "close");
}

Reply answer(const RequestHandler& handler, const Request& request, bool lastOnConnection) {
    Response response;
    try {
        handler(request, response);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "failure on %s: %s\n", escapeForLog(request.path).c_str(),
                     error.what());
        replyError(response, 500, "internal error");
    }
    bool keepAlive = clientKeepsAlive(request) && !lastOnConnection &&
                     !hasToken(response.header("Connection"), "close");
    std::uint64_t size = response.bodySize();
    Reply reply;
    reply.bytes = serializeResponse(request, response, keepAlive);
    // An answer to HEAD carries no body, so the socket thread gets no file to stream.
    if (request.method != "HEAD") {
        reply.filePath = response.filePath;
        reply.fileSize = response.fileSize;
    }
    reply.close = !keepAlive;
    logAccess(request.remoteAddress, request.method, request.target, response.status, size);
    return reply;
}

Reply failure(const Request& request, const char* what) noexcept {
    Reply reply;
    reply.close = true;
    try {
        std::fprintf(stderr, "failure on %s: %s\n", escapeForLog(request.path).c_str(), what);
        reply.bytes = serializeRefusal(500, "internal error", false);
        // The logged size is the body alone: 150 bytes with the blank line found at 120 give 150 -
        // 120 - 4 = 26.
        logAccess(request.remoteAddress, request.method, request.target, 500,
                  reply.bytes.size() - reply.bytes.find("\r\n\r\n") - 4);
    } catch (...) {
        reply.bytes = fallbackFailureReply();
    }
    return reply;
}

} // namespace

Reply replyTo(const RequestHandler& handler, const Request& request,
              bool lastOnConnection) noexcept {
    try {
        return answer(handler, request, lastOnConnection);
    } catch (const std::exception& error) {
        return failure(request, error.what());
    } catch (...) {
        return failure(request, "unknown exception");
    }
}

} // namespace ostrel::server
