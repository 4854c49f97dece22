#pragma once

#include "http/http_message.h"
#include "http/request_reader.h"
#include "transport/file_descriptor.h"
#include "transport/reply.h"
#include "transport/server_limits.h"
#include "transport/tls.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace ostrel::server {

using SteadyClock = std::chrono::steady_clock;

// One client connection, from the TLS handshake through its requests to the close. It runs on
// the socket thread and never blocks: each step goes as far as the socket allows, then says which
// socket events it waits for (wantedEvents) or that it is finished (closed). Complete requests
// go to the submit function, which hands them to a worker; the worker's reply comes back through
// startReply. Keep-alive, "100 Continue", over-long bodies, refusals and lingering after a final
// reply are handled here; the owner only watches the socket and closes what is finished or past
// its deadline.
class Connection {
public:
    // Hands a complete request to a worker; false when there is no room for it.
    using Submit =
        std::function<bool(Connection&, std::shared_ptr<Request> request, bool lastOnConnection)>;

    Connection(std::uint64_t id, FileDescriptor socket, TlsSession tls, std::string peer,
               std::string limitKey, const ServerLimits& limits, Submit submit);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Moves the connection on as far as it can go without waiting.
    void advance();
    // The socket reported `events` (epoll flags).
    void onEvent(std::uint32_t events);
    // A worker's reply to the request submitted last: written, then the connection goes on.
    void startReply(Reply reply);

    std::uint64_t id() const { return id_; }
    int socket() const { return socket_.get(); }
    const std::string& limitKey() const { return limitKey_; }
    // Waiting for a next request on a kept-alive connection: the first to give up for room.
    bool isIdle() const { return phase_ == Phase::Idle; }
    SteadyClock::time_point deadline() const { return deadline_; }
    // The socket events (epoll flags) the connection waits for; 0 while a worker has its request.
    std::uint32_t wantedEvents() const { return waitingFor_; }
    // Done: the owner closes it.
    bool closed() const { return closed_; }

private:
    enum class Phase {
        Handshake, // TLS handshake, then the first request head, under one deadline
        Idle,      // keep-alive: waiting for the first byte of the next request
        Head,      // reading a request head
        Body,      // reading (or discarding) a request body
        Busy,      // a worker has the request
        Write,     // sending the reply
        Linger,    // reply sent, write side closed; reading until the client closes
    };
    enum class Io { Progress, Blocked, Closed };

    void waitFor(std::uint32_t events) { waitingFor_ = events; }
    void finish() { closed_ = true; }
    std::uint32_t wantedBy(int result);
    Io readSome();
    Io writeSome();
    void startLinger();
    bool takeRequest();
    bool discardBody();
    void refuse(int status, const std::string& message, const Request* request,
                const Headers& headers = {});
    void startWrite(std::string bytes, const std::string& filePath, std::uint64_t fileSize,
                    bool close);
    void dispatch();

    const std::uint64_t id_;
    // Declared before the TLS session, so the session is freed before the socket closes.
    FileDescriptor socket_;
    TlsSession tls_;
    const std::string peer_;
    const std::string limitKey_; // what the per-address limit counts (see connectionLimitKey)
    const ServerLimits& limits_;
    Submit submit_;
    Phase phase_ = Phase::Handshake;
    SteadyClock::time_point deadline_;
    std::uint32_t waitingFor_ = 0;
    std::uint32_t tlsWants_ = 0; // what TLS waited for when it last could not go on
    bool closed_ = false;

    std::string in_;
    RequestReader reader_{maxRequestBody};
    std::unique_ptr<Request> request_;
    std::uint64_t discardLeft_ = 0; // body bytes still to throw away before a 413
    int served_ = 0;

    std::string out_;
    std::size_t outSent_ = 0;
    std::unique_ptr<std::ifstream> file_;
    std::uint64_t fileLeft_ = 0;
    bool closeAfterWrite_ = false;
};

} // namespace ostrel::server
