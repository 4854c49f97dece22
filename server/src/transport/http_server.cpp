#include "transport/http_server.h"

#include "http/access_log.h"
#include "http/peer_address.h"
#include "http/request_reader.h"
#include "http/response_writer.h"
#include "transport/task_queue.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace ostrel::server {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::uint64_t listenerId = 0;
constexpr std::uint64_t wakeId = 1;
constexpr int signInLaneThreads = 2;
constexpr std::size_t signInLaneQueue = 32;
constexpr std::size_t workerQueue = 1024;
constexpr int maxRequestsPerConnection = 1000;
// A body over the limit is read and thrown away up to this size before the refusal, so a client
// still writing it sees the reply rather than a reset connection.
constexpr std::uint64_t maxDiscardedBody = 16 * 1024 * 1024;
constexpr auto lingerTime = std::chrono::seconds(2);
// Out of descriptors, the listener rests this long: the pending connection keeps it readable, and
// trying again at once would only spin.
constexpr auto listenerRest = std::chrono::milliseconds(100);
constexpr std::size_t readChunk = 16 * 1024;
constexpr std::size_t fileChunk = 64 * 1024;

bool hasToken(const std::string& value, const char* token) {
    std::string lower;
    for (char c : value)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(token) != std::string::npos;
}

bool clientKeepsAlive(const Request& request) {
    std::string connection = request.header("Connection");
    if (request.version == "HTTP/1.0")
        return hasToken(connection, "keep-alive");
    return !hasToken(connection, "close");
}

// What a worker hands back to the socket thread.
struct Reply {
    std::uint64_t connection = 0;
    std::string bytes;
    std::string filePath;
    std::uint64_t fileSize = 0;
    bool close = false;
};

enum class Phase {
    Handshake, // TLS handshake, then the first request head, under one deadline
    Idle,      // keep-alive: waiting for the first byte of the next request
    Head,      // reading a request head
    Body,      // reading (or discarding) a request body
    Busy,      // a worker has the request
    Write,     // sending the reply
    Linger,    // reply sent, write side closed; reading until the client closes
};

struct Connection {
    std::uint64_t id = 0;
    int fd = -1;
    SSL* ssl = nullptr;
    std::string peer;
    std::string limitKey; // what the per-address limit counts (see connectionLimitKey)
    Phase phase = Phase::Handshake;
    SteadyClock::time_point deadline;
    std::uint32_t interest = 0;
    std::uint32_t wanted = EPOLLIN;

    std::string in;
    RequestReader reader{maxRequestBody};
    std::unique_ptr<Request> request;
    std::uint64_t discardLeft = 0; // body bytes still to throw away before a 413
    int served = 0;

    std::string out;
    std::size_t outSent = 0;
    std::unique_ptr<std::ifstream> file;
    std::uint64_t fileLeft = 0;
    bool closeAfterWrite = false;
};

enum class Io { Progress, Blocked, Closed };

} // namespace

struct HttpServer::Impl {
    Impl(const std::string& certFile, const std::string& keyFile, ServerLimits limits,
         RequestHandler handler, LanePredicate slowLane)
        : limits(limits), handler(std::move(handler)), slowLane(std::move(slowLane)) {
        ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx)
            throw std::runtime_error("cannot create a TLS context");
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION |
                                     SSL_OP_CIPHER_SERVER_PREFERENCE);
        SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                                  SSL_MODE_RELEASE_BUFFERS);
        if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(ctx) != 1) {
            SSL_CTX_free(ctx);
            throw std::runtime_error("cannot load the TLS certificate " + certFile + " or key " +
                                     keyFile);
        }
        epoll = epoll_create1(EPOLL_CLOEXEC);
        wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (epoll < 0 || wake < 0)
            throw std::runtime_error("cannot create the event loop");
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = wakeId;
        epoll_ctl(epoll, EPOLL_CTL_ADD, wake, &event);
    }

    ~Impl() {
        for (auto& [id, connection] : connections)
            release(*connection);
        if (listener >= 0)
            ::close(listener);
        ::close(wake);
        ::close(epoll);
        SSL_CTX_free(ctx);
    }

    int bind(const std::string& host, int port) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
            return -1;
        int bound = -1;
        for (addrinfo* at = found; at && bound < 0; at = at->ai_next) {
            int fd = socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            at->ai_protocol);
            if (fd < 0)
                continue;
            int yes = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            if (::bind(fd, at->ai_addr, at->ai_addrlen) != 0 || listen(fd, 1024) != 0) {
                ::close(fd);
                continue;
            }
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
            bound = ntohs(address.ss_family == AF_INET6
                              ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                              : reinterpret_cast<sockaddr_in&>(address).sin_port);
            listener = fd;
        }
        freeaddrinfo(found);
        if (listener >= 0) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = listenerId;
            epoll_ctl(epoll, EPOLL_CTL_ADD, listener, &event);
        }
        return bound;
    }

    bool run(std::atomic<bool>& running) {
        if (listener < 0)
            return false;
        workers = std::make_unique<TaskQueue>(limits.workers, workerQueue);
        signInLane = std::make_unique<TaskQueue>(signInLaneThreads, signInLaneQueue);
        running = true;
        std::vector<epoll_event> events(256);
        auto lastSweep = SteadyClock::now();
        while (!stopping) {
            int count = epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 100);
            if (count < 0 && errno != EINTR)
                break;
            for (int i = 0; i < count; ++i) {
                std::uint64_t id = events[i].data.u64;
                if (id == listenerId)
                    acceptAll();
                else if (id == wakeId)
                    takeReplies();
                else
                    guarded(id,
                            [&](Connection& connection) { onEvent(connection, events[i].events); });
            }
            auto now = SteadyClock::now();
            if (listenerResting && now >= listenerRestEnd)
                watchListener(EPOLLIN);
            if (now - lastSweep >= std::chrono::milliseconds(100)) {
                lastSweep = now;
                sweep(now);
            }
        }
        running = false;
        // Handlers still running finish; their replies are dropped with the connections.
        signInLane->shutdown();
        workers->shutdown();
        return stopping;
    }

    void stop() {
        stopping = true;
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake, &one, sizeof one);
    }

    // Runs one step of a connection's work on the socket thread. Whatever goes wrong in it costs
    // that connection (closed, one log line), never the thread or the other connections.
    template <class Step> void guarded(std::uint64_t id, Step&& step) {
        auto it = connections.find(id);
        if (it == connections.end())
            return;
        try {
            step(*it->second);
        } catch (const std::exception& error) {
            dropAfterFailure(id, error.what());
        } catch (...) {
            dropAfterFailure(id, "unknown exception");
        }
    }

    void dropAfterFailure(std::uint64_t id, const char* what) {
        std::fprintf(stderr, "connection failure: %s\n", what);
        if (auto it = connections.find(id); it != connections.end())
            close(*it->second);
    }

    // --- connections -------------------------------------------------------------------------

    void watchListener(std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.u64 = listenerId;
        epoll_ctl(epoll, EPOLL_CTL_MOD, listener, &event);
        listenerResting = events == 0;
    }

    void acceptAll() {
        for (;;) {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            int fd = accept4(listener, reinterpret_cast<sockaddr*>(&address), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    if (!outOfDescriptors)
                        std::fprintf(stderr, "cannot accept connections: %s; retrying\n",
                                     std::strerror(errno));
                    outOfDescriptors = true;
                    watchListener(0);
                    listenerRestEnd = SteadyClock::now() + listenerRest;
                }
                return;
            }
            outOfDescriptors = false;
            std::string limitKey = connectionLimitKey(address);
            if (!makeRoom(limitKey)) {
                ::close(fd);
                continue;
            }
            int yes = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            auto connection = std::make_unique<Connection>();
            connection->id = nextId++;
            connection->fd = fd;
            connection->peer = peerText(address);
            connection->limitKey = std::move(limitKey);
            connection->ssl = SSL_new(ctx);
            if (!connection->ssl) {
                ::close(fd);
                continue;
            }
            SSL_set_fd(connection->ssl, fd);
            SSL_set_accept_state(connection->ssl);
            connection->deadline = SteadyClock::now() + limits.headTimeout;
            perAddress[connection->limitKey]++;
            Connection& added = *connection;
            connections.emplace(added.id, std::move(connection));
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = added.id;
            epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
            added.interest = EPOLLIN;
            guarded(added.id, [this](Connection& connection) { advance(connection); });
        }
    }

    // A client at its limit (or a full server) first gives up an idle keep-alive connection; a
    // client with nothing idle is refused the new one.
    bool makeRoom(const std::string& limitKey) {
        auto held = perAddress.find(limitKey);
        bool addressFull =
            held != perAddress.end() && held->second >= limits.maxConnectionsPerAddress;
        bool serverFull = static_cast<int>(connections.size()) >= limits.maxConnections;
        if (!addressFull && !serverFull)
            return true;
        Connection* oldest = nullptr;
        for (auto& [id, connection] : connections)
            if (connection->phase == Phase::Idle &&
                (serverFull || connection->limitKey == limitKey) &&
                (!oldest || connection->id < oldest->id))
                oldest = connection.get();
        if (!oldest)
            return false;
        close(*oldest);
        return true;
    }

    void release(Connection& connection) {
        if (connection.ssl)
            SSL_free(connection.ssl);
        connection.ssl = nullptr;
        if (connection.fd >= 0)
            ::close(connection.fd);
        connection.fd = -1;
    }

    void close(Connection& connection) {
        epoll_ctl(epoll, EPOLL_CTL_DEL, connection.fd, nullptr);
        release(connection);
        if (--perAddress[connection.limitKey] <= 0)
            perAddress.erase(connection.limitKey);
        connections.erase(connection.id); // destroys `connection`
    }

    void watch(Connection& connection, std::uint32_t events) {
        if (connection.interest == events)
            return;
        epoll_event event{};
        event.events = events;
        event.data.u64 = connection.id;
        epoll_ctl(epoll, EPOLL_CTL_MOD, connection.fd, &event);
        connection.interest = events;
    }

    // Whatever the TLS layer waits for, from the last call that could not go on.
    std::uint32_t wantedBy(Connection& connection, int result) {
        int error = SSL_get_error(connection.ssl, result);
        if (error == SSL_ERROR_WANT_READ)
            return EPOLLIN;
        if (error == SSL_ERROR_WANT_WRITE)
            return EPOLLOUT;
        return 0;
    }

    Io readSome(Connection& connection) {
        char buffer[readChunk];
        ERR_clear_error();
        int got = SSL_read(connection.ssl, buffer, sizeof buffer);
        if (got > 0) {
            connection.in.append(buffer, static_cast<std::size_t>(got));
            return Io::Progress;
        }
        connection.wanted = wantedBy(connection, got);
        return connection.wanted ? Io::Blocked : Io::Closed;
    }

    Io writeSome(Connection& connection) {
        for (;;) {
            if (connection.outSent == connection.out.size()) {
                connection.out.clear();
                connection.outSent = 0;
                if (connection.fileLeft == 0)
                    return Io::Progress; // all sent
                std::size_t piece = static_cast<std::size_t>(
                    std::min<std::uint64_t>(connection.fileLeft, fileChunk));
                connection.out.resize(piece);
                connection.file->read(connection.out.data(), static_cast<std::streamsize>(piece));
                if (connection.file->gcount() != static_cast<std::streamsize>(piece))
                    return Io::Closed; // the file shrank under us: the promised length is wrong
                connection.fileLeft -= piece;
            }
            ERR_clear_error();
            int sent = SSL_write(connection.ssl, connection.out.data() + connection.outSent,
                                 static_cast<int>(connection.out.size() - connection.outSent));
            if (sent > 0) {
                connection.outSent += static_cast<std::size_t>(sent);
                connection.deadline = SteadyClock::now() + limits.writeTimeout;
                continue;
            }
            connection.wanted = wantedBy(connection, sent);
            return connection.wanted ? Io::Blocked : Io::Closed;
        }
    }

    void onEvent(Connection& connection, std::uint32_t events) {
        // A client gone while a worker has its request: its reply is dropped when it comes.
        if (connection.phase == Phase::Busy && (events & (EPOLLHUP | EPOLLERR)))
            return close(connection);
        advance(connection);
    }

    // Moves a connection on as far as it can go without waiting.
    void advance(Connection& connection) {
        for (;;) {
            switch (connection.phase) {
            case Phase::Handshake: {
                ERR_clear_error();
                int result = SSL_do_handshake(connection.ssl);
                if (result == 1) {
                    connection.phase = Phase::Head; // the same deadline goes on
                    continue;
                }
                connection.wanted = wantedBy(connection, result);
                if (!connection.wanted)
                    return close(connection);
                return watch(connection, connection.wanted);
            }
            case Phase::Idle:
            case Phase::Head:
            case Phase::Body: {
                if (connection.outSent < connection.out.size()) {
                    // An interim "100 Continue" still going out; the body's deadline stays.
                    auto deadline = connection.deadline;
                    Io io = writeSome(connection);
                    connection.deadline = deadline;
                    if (io == Io::Closed)
                        return close(connection);
                    if (io == Io::Blocked)
                        return watch(connection, connection.wanted);
                }
                if (takeRequest(connection))
                    continue;
                Io io = readSome(connection);
                if (io == Io::Closed)
                    return close(connection);
                if (io == Io::Blocked)
                    return watch(connection, connection.wanted);
                if (connection.phase == Phase::Idle) {
                    connection.phase = Phase::Head;
                    connection.deadline = SteadyClock::now() + limits.headTimeout;
                }
                continue;
            }
            case Phase::Busy:
                return watch(connection, 0);
            case Phase::Write: {
                Io io = writeSome(connection);
                if (io == Io::Closed)
                    return close(connection);
                if (io == Io::Blocked)
                    return watch(connection, connection.wanted);
                connection.file.reset();
                if (connection.closeAfterWrite) {
                    startLinger(connection);
                    continue;
                }
                connection.phase = Phase::Idle;
                connection.deadline = SteadyClock::now() + limits.idleTimeout;
                continue;
            }
            case Phase::Linger: {
                // Whatever the client still sends is thrown away; closing with unread data would
                // reset the connection and could destroy the reply before the client read it.
                char buffer[readChunk];
                ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
                if (got > 0)
                    continue;
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    return watch(connection, EPOLLIN);
                return close(connection);
            }
            }
        }
    }

    void startLinger(Connection& connection) {
        ERR_clear_error();
        SSL_shutdown(connection.ssl); // close_notify; the answer is not waited for
        ::shutdown(connection.fd, SHUT_WR);
        connection.in.clear();
        connection.phase = Phase::Linger;
        connection.deadline = SteadyClock::now() + lingerTime;
    }

    // Takes a complete request out of the received bytes, if there is one. True when the
    // connection moved on (to a worker, or to a refusal being written).
    bool takeRequest(Connection& connection) {
        if (connection.discardLeft > 0)
            return discardBody(connection);
        if (connection.phase == Phase::Idle) {
            if (connection.in.empty())
                return false;
            connection.phase = Phase::Head;
            connection.deadline = SteadyClock::now() + limits.headTimeout;
        }
        for (;;) {
            RequestReader::Step step = connection.reader.read(connection.in);
            switch (step.kind) {
            case RequestReader::Step::Kind::Incomplete:
                return false;
            case RequestReader::Step::Kind::Refused:
                refuse(connection, step.status, step.error, &connection.reader.partial());
                return true;
            case RequestReader::Step::Kind::TooLarge:
                if (step.bodyLength > maxDiscardedBody) {
                    refuse(connection, 413, "request body too large", &connection.reader.partial());
                    return true;
                }
                connection.discardLeft = step.bodyLength;
                connection.phase = Phase::Body;
                connection.deadline = SteadyClock::now() + limits.bodyTimeout;
                return discardBody(connection);
            case RequestReader::Step::Kind::HeadComplete:
                connection.phase = Phase::Body;
                connection.deadline = SteadyClock::now() + limits.bodyTimeout;
                if (step.expectContinue) {
                    // Goes out before the body is read (see advance); a client that never gets
                    // it would send the body only after a pause of its own.
                    connection.out = "HTTP/1.1 100 Continue\r\n\r\n";
                    connection.outSent = 0;
                    return true;
                }
                continue;
            case RequestReader::Step::Kind::Complete:
                connection.request = std::make_unique<Request>(connection.reader.take());
                connection.request->remoteAddress = connection.peer;
                dispatch(connection);
                return true;
            }
        }
    }

    // A body over the limit is thrown away as it arrives, then refused.
    bool discardBody(Connection& connection) {
        std::size_t dropped = static_cast<std::size_t>(
            std::min<std::uint64_t>(connection.discardLeft, connection.in.size()));
        connection.in.erase(0, dropped);
        connection.discardLeft -= dropped;
        if (connection.discardLeft > 0)
            return false;
        refuse(connection, 413, "request body too large", &connection.reader.partial());
        return true;
    }

    // A request refused before the router saw it: the reply says so and the connection closes,
    // since what follows on it cannot be trusted to be the start of a request.
    void refuse(Connection& connection, int status, const std::string& message,
                const Request* request, const Headers& headers = {}) {
        std::string bytes = serializeRefusal(status, message, false, headers);
        logAccess(connection.peer, request ? std::string_view(request->method) : "",
                  request ? std::string_view(request->target) : "", status,
                  bytes.size() - bytes.find("\r\n\r\n") - 4);
        connection.request.reset();
        connection.in.clear();
        startWrite(connection, std::move(bytes), {}, 0, true);
    }

    void startWrite(Connection& connection, std::string bytes, const std::string& filePath,
                    std::uint64_t fileSize, bool close) {
        connection.phase = Phase::Write;
        connection.out = std::move(bytes);
        connection.outSent = 0;
        connection.closeAfterWrite = close;
        connection.fileLeft = 0;
        if (!filePath.empty() && fileSize > 0) {
            connection.file = std::make_unique<std::ifstream>(filePath, std::ios::binary);
            if (!*connection.file) {
                connection.closeAfterWrite = true;
            } else {
                connection.fileLeft = fileSize;
            }
        }
        connection.deadline = SteadyClock::now() + limits.writeTimeout;
    }

    void dispatch(Connection& connection) {
        connection.phase = Phase::Busy;
        connection.deadline = SteadyClock::time_point::max();
        connection.served++;
        bool lastOnConnection = connection.served >= maxRequestsPerConnection;
        auto request = std::shared_ptr<Request>(std::move(connection.request));
        std::uint64_t id = connection.id;
        auto task = [this, request, id, lastOnConnection] {
            Reply reply = handle(*request, lastOnConnection);
            reply.connection = id;
            post(std::move(reply));
        };
        bool slow = slowLane && slowLane(*request);
        if ((slow ? signInLane : workers)->push(std::move(task)))
            return;
        Headers retry{{"Retry-After", "2"}};
        refuse(connection, 503, "the server is busy; try again shortly", request.get(), retry);
    }

    // Never throws: whatever a route, the serializer or a helper throws becomes a 500 for this
    // request and one log line; the worker goes on.
    Reply handle(const Request& request, bool lastOnConnection) {
        try {
            return answer(request, lastOnConnection);
        } catch (const std::exception& error) {
            return failure(request, error.what());
        } catch (...) {
            return failure(request, "unknown exception");
        }
    }

    Reply answer(const Request& request, bool lastOnConnection) {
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
            logAccess(request.remoteAddress, request.method, request.target, 500,
                      reply.bytes.size() - reply.bytes.find("\r\n\r\n") - 4);
        } catch (...) {
            reply.bytes = fallbackFailureReply();
        }
        return reply;
    }

    void post(Reply reply) {
        {
            std::lock_guard lock(repliesMutex);
            replies.push_back(std::move(reply));
        }
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake, &one, sizeof one);
    }

    void takeReplies() {
        std::uint64_t count = 0;
        [[maybe_unused]] auto got = ::read(wake, &count, sizeof count);
        std::vector<Reply> ready;
        {
            std::lock_guard lock(repliesMutex);
            ready.swap(replies);
        }
        for (Reply& reply : ready)
            guarded(reply.connection, [&](Connection& connection) {
                startWrite(connection, std::move(reply.bytes), reply.filePath, reply.fileSize,
                           reply.close);
                advance(connection);
            });
    }

    // Connections past their deadline are closed without a word: a client that has not managed
    // to send a request head in time is not owed a reply.
    void sweep(SteadyClock::time_point now) {
        std::vector<std::uint64_t> expired;
        for (auto& [id, connection] : connections)
            if (connection->deadline <= now)
                expired.push_back(id);
        for (std::uint64_t id : expired)
            close(*connections.at(id));
    }

    ServerLimits limits;
    RequestHandler handler;
    LanePredicate slowLane;
    SSL_CTX* ctx = nullptr;
    int epoll = -1;
    int wake = -1;
    int listener = -1;
    bool listenerResting = false;
    bool outOfDescriptors = false;
    SteadyClock::time_point listenerRestEnd;
    std::atomic<bool> stopping{false};
    std::uint64_t nextId = 2;
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections;
    std::unordered_map<std::string, int> perAddress;
    std::unique_ptr<TaskQueue> workers;
    std::unique_ptr<TaskQueue> signInLane;
    std::mutex repliesMutex;
    std::vector<Reply> replies;
};

HttpServer::HttpServer(const std::string& certFile, const std::string& keyFile, ServerLimits limits,
                       RequestHandler handler, LanePredicate slowLane)
    : impl_(std::make_unique<Impl>(certFile, keyFile, limits, std::move(handler),
                                   std::move(slowLane))) {}

HttpServer::~HttpServer() = default;

int HttpServer::bind(const std::string& host, int port) {
    return impl_->bind(host, port);
}

bool HttpServer::run() {
    return impl_->run(running_);
}

void HttpServer::stop() {
    impl_->stop();
}

} // namespace ostrel::server
