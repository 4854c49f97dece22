#include "transport/connection.h"

#include "http/access_log.h"
#include "http/response_writer.h"

#include <cerrno>
#include <openssl/err.h>
#include <sys/epoll.h>
#include <sys/socket.h>

namespace ostrel::server {
namespace {

constexpr int maxRequestsPerConnection = 1000;
// A body over the limit is read and thrown away up to this size before the refusal, so a client
// still writing it sees the reply rather than a reset connection.
constexpr std::uint64_t maxDiscardedBody = 16 * 1024 * 1024;
constexpr auto lingerTime = std::chrono::seconds(2);
constexpr std::size_t readChunk = 16 * 1024;
constexpr std::size_t fileChunk = 64 * 1024;

} // namespace

Connection::Connection(std::uint64_t id, FileDescriptor socket, TlsSession tls, std::string peer,
                       std::string limitKey, const ServerLimits& limits, Submit submit)
    : id_(id), socket_(std::move(socket)), tls_(std::move(tls)), peer_(std::move(peer)),
      limitKey_(std::move(limitKey)), limits_(limits), submit_(std::move(submit)),
      deadline_(SteadyClock::now() + limits.headTimeout), waitingFor_(EPOLLIN) {}

// Whatever the TLS layer waits for, from the last call that could not go on.
std::uint32_t Connection::wantedBy(int result) {
    int error = SSL_get_error(tls_.get(), result);
    if (error == SSL_ERROR_WANT_READ)
        return EPOLLIN;
    if (error == SSL_ERROR_WANT_WRITE)
        return EPOLLOUT;
    return 0;
}

Connection::Io Connection::readSome() {
    char buffer[readChunk];
    ERR_clear_error();
    int got = SSL_read(tls_.get(), buffer, sizeof buffer);
    if (got > 0) {
        in_.append(buffer, static_cast<std::size_t>(got));
        return Io::Progress;
    }
    tlsWants_ = wantedBy(got);
    return tlsWants_ ? Io::Blocked : Io::Closed;
}

Connection::Io Connection::writeSome() {
    for (;;) {
        if (outSent_ == out_.size()) {
            out_.clear();
            outSent_ = 0;
            if (fileLeft_ == 0)
                return Io::Progress; // all sent
            std::size_t piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(fileLeft_, fileChunk));
            out_.resize(piece);
            file_->read(out_.data(), static_cast<std::streamsize>(piece));
            if (file_->gcount() != static_cast<std::streamsize>(piece))
                return Io::Closed; // the file shrank under us: the promised length is wrong
            fileLeft_ -= piece;
        }
        ERR_clear_error();
        int sent =
            SSL_write(tls_.get(), out_.data() + outSent_, static_cast<int>(out_.size() - outSent_));
        if (sent > 0) {
            outSent_ += static_cast<std::size_t>(sent);
            deadline_ = SteadyClock::now() + limits_.writeTimeout;
            continue;
        }
        tlsWants_ = wantedBy(sent);
        return tlsWants_ ? Io::Blocked : Io::Closed;
    }
}

void Connection::onEvent(std::uint32_t events) {
    // A client gone while a worker has its request: its reply is dropped when it comes.
    if (phase_ == Phase::Busy && (events & (EPOLLHUP | EPOLLERR)))
        return finish();
    advance();
}

void Connection::advance() {
    for (;;) {
        switch (phase_) {
        case Phase::Handshake: {
            ERR_clear_error();
            int result = SSL_do_handshake(tls_.get());
            if (result == 1) {
                phase_ = Phase::Head; // the same deadline goes on
                continue;
            }
            tlsWants_ = wantedBy(result);
            if (!tlsWants_)
                return finish();
            return waitFor(tlsWants_);
        }
        case Phase::Idle:
        case Phase::Head:
        case Phase::Body: {
            if (outSent_ < out_.size()) {
                // An interim "100 Continue" still going out; the body's deadline stays.
                auto deadline = deadline_;
                Io io = writeSome();
                deadline_ = deadline;
                if (io == Io::Closed)
                    return finish();
                if (io == Io::Blocked)
                    return waitFor(tlsWants_);
            }
            if (takeRequest())
                continue;
            Io io = readSome();
            if (io == Io::Closed)
                return finish();
            if (io == Io::Blocked)
                return waitFor(tlsWants_);
            if (phase_ == Phase::Idle) {
                phase_ = Phase::Head;
                deadline_ = SteadyClock::now() + limits_.headTimeout;
            }
            continue;
        }
        case Phase::Busy:
            return waitFor(0);
        case Phase::Write: {
            Io io = writeSome();
            if (io == Io::Closed)
                return finish();
            if (io == Io::Blocked)
                return waitFor(tlsWants_);
            file_.reset();
            if (closeAfterWrite_) {
                startLinger();
                continue;
            }
            phase_ = Phase::Idle;
            deadline_ = SteadyClock::now() + limits_.idleTimeout;
            continue;
        }
        case Phase::Linger: {
            // Whatever the client still sends is thrown away; closing with unread data would
            // reset the connection and could destroy the reply before the client read it.
            char buffer[readChunk];
            ssize_t got = ::recv(socket_.get(), buffer, sizeof buffer, 0);
            if (got > 0)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return waitFor(EPOLLIN);
            return finish();
        }
        }
    }
}

void Connection::startLinger() {
    ERR_clear_error();
    SSL_shutdown(tls_.get()); // close_notify; the answer is not waited for
    ::shutdown(socket_.get(), SHUT_WR);
    in_.clear();
    phase_ = Phase::Linger;
    deadline_ = SteadyClock::now() + lingerTime;
}

// Takes a complete request out of the received bytes, if there is one. True when the connection
// moved on (to a worker, or to a refusal being written).
bool Connection::takeRequest() {
    if (discardLeft_ > 0)
        return discardBody();
    if (phase_ == Phase::Idle) {
        if (in_.empty())
            return false;
        phase_ = Phase::Head;
        deadline_ = SteadyClock::now() + limits_.headTimeout;
    }
    for (;;) {
        RequestReader::Step step = reader_.read(in_);
        switch (step.kind) {
        case RequestReader::Step::Kind::Incomplete:
            return false;
        case RequestReader::Step::Kind::Refused:
            refuse(step.status, step.error, &reader_.partial());
            return true;
        case RequestReader::Step::Kind::TooLarge:
            if (step.bodyLength > maxDiscardedBody) {
                refuse(413, "request body too large", &reader_.partial());
                return true;
            }
            discardLeft_ = step.bodyLength;
            phase_ = Phase::Body;
            deadline_ = SteadyClock::now() + limits_.bodyTimeout;
            return discardBody();
        case RequestReader::Step::Kind::HeadComplete:
            phase_ = Phase::Body;
            deadline_ = SteadyClock::now() + limits_.bodyTimeout;
            if (step.expectContinue) {
                // Goes out before the body is read (see advance); a client that never gets it
                // would send the body only after a pause of its own.
                out_ = "HTTP/1.1 100 Continue\r\n\r\n";
                outSent_ = 0;
                return true;
            }
            continue;
        case RequestReader::Step::Kind::Complete:
            request_ = std::make_unique<Request>(reader_.take());
            request_->remoteAddress = peer_;
            dispatch();
            return true;
        }
    }
}

// A body over the limit is thrown away as it arrives, then refused.
bool Connection::discardBody() {
    std::size_t dropped =
        static_cast<std::size_t>(std::min<std::uint64_t>(discardLeft_, in_.size()));
    in_.erase(0, dropped);
    discardLeft_ -= dropped;
    if (discardLeft_ > 0)
        return false;
    refuse(413, "request body too large", &reader_.partial());
    return true;
}

// A request refused before the router saw it: the reply says so and the connection closes, since
// what follows on it cannot be trusted to be the start of a request.
void Connection::refuse(int status, const std::string& message, const Request* request,
                        const Headers& headers) {
    std::string bytes = serializeRefusal(status, message, false, headers);
    logAccess(peer_, request ? std::string_view(request->method) : "",
              request ? std::string_view(request->target) : "", status,
              bytes.size() - bytes.find("\r\n\r\n") - 4);
    request_.reset();
    in_.clear();
    startWrite(std::move(bytes), {}, 0, true);
}

void Connection::startWrite(std::string bytes, const std::string& filePath, std::uint64_t fileSize,
                            bool close) {
    phase_ = Phase::Write;
    out_ = std::move(bytes);
    outSent_ = 0;
    closeAfterWrite_ = close;
    fileLeft_ = 0;
    if (!filePath.empty() && fileSize > 0) {
        file_ = std::make_unique<std::ifstream>(filePath, std::ios::binary);
        if (!*file_) {
            closeAfterWrite_ = true;
        } else {
            fileLeft_ = fileSize;
        }
    }
    deadline_ = SteadyClock::now() + limits_.writeTimeout;
}

void Connection::startReply(Reply reply) {
    startWrite(std::move(reply.bytes), reply.filePath, reply.fileSize, reply.close);
    advance();
}

void Connection::dispatch() {
    phase_ = Phase::Busy;
    deadline_ = SteadyClock::time_point::max();
    served_++;
    bool lastOnConnection = served_ >= maxRequestsPerConnection;
    auto request = std::shared_ptr<Request>(std::move(request_));
    if (submit_(*this, request, lastOnConnection))
        return;
    Headers retry{{"Retry-After", "2"}};
    refuse(503, "the server is busy; try again shortly", request.get(), retry);
}

} // namespace ostrel::server
