#pragma once

#include "http/http_message.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ostrel::server {

constexpr std::size_t maxHeadBytes = 16 * 1024;
constexpr std::size_t maxTargetBytes = 8 * 1024;
constexpr std::size_t maxHeaderCount = 100;

// Reads the requests of one connection, one after another, from the bytes received so far. The
// framing (request line, fields, Content-Length, chunked bodies) is read by a well-tried HTTP
// parser; our own rules on top of it: known methods only, an origin-form target, HTTP/1.0 or 1.1,
// one Host on HTTP/1.1, no transfer coding but chunked, a length (or chunked) for every body, and
// the size limits. The parser library stays inside request_reader.cpp.
class RequestReader {
public:
    struct Step {
        enum class Kind {
            Incomplete,   // more bytes needed
            HeadComplete, // the head has just been read and accepted; the body follows
            TooLarge,     // a Content-Length above the limit: `bodyLength` bytes follow
            Complete,     // take() gives the request
            Refused,      // answer `status` with `error` and close the connection
        };
        Kind kind = Kind::Incomplete;
        bool expectContinue = false; // with HeadComplete: the client waits for "100 Continue"
        std::uint64_t bodyLength = 0;
        int status = 0;
        std::string error;
    };

    explicit RequestReader(std::size_t maxBody);
    ~RequestReader();
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    // Consumes from the front of `bytes` what belongs to the current request. Never throws for
    // any input (only when memory runs out).
    Step read(std::string& bytes);
    // The finished request; the reader starts on the next one.
    Request take();
    // The request as far as it was read (method and target once the head is complete), for the
    // log line of a refusal.
    const Request& partial() const;
    // Whether any byte of the current request has been read.
    bool started() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ostrel::server
