/*
 * Accepts TLS clients and drives their connections from one epoll loop, while worker threads
 * compute the replies. An event carries an id: two are reserved for the listener and the wake
 * descriptor, the others find a connection in a map, which moves on and is then closed or watched
 * anew. A complete request goes to a task queue; the worker puts its reply in a locked list and
 * signals the wake descriptor, and the loop passes the reply to the connection if it still exists.
 * bind must succeed before run, and stop ends the loop.
 */
#include "transport/http_server.h"

#include "http/peer_address.h"
#include "transport/connection.h"
#include "transport/file_descriptor.h"
#include "transport/task_queue.h"
#include "transport/tls.h"
#include "transport/tls_reloader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace ostrel::server {
namespace {

// These two ids share the epoll data field with connection ids, so nextId starts at 2 and never
// meets them.
constexpr std::uint64_t listenerId = 0;
constexpr std::uint64_t wakeId = 1;
constexpr int signInLaneThreads = 2;
constexpr std::size_t signInLaneQueue = 32;
constexpr std::size_t workerQueue = 1024;
// Out of descriptors, the listener rests this long: the pending connection keeps it readable, and
// trying again at once would only spin.
constexpr auto listenerRest = std::chrono::milliseconds(100);

// A connection and the socket events epoll watches for it.
struct Watched {
    // A Connection can be neither copied nor moved, so the map holds it by pointer.
    std::unique_ptr<Connection> connection;
    // What epoll was last told for this socket. It must match the actual registration, since
    // settle skips the system call when nothing has changed.
    std::uint32_t events = EPOLLIN;
};

} // namespace

// The connection map, the per-address counts and the listener state have no lock because only the
// thread inside run touches them. Worker tasks use just the handler, the reply list under its
// mutex, and the wake descriptor.
struct HttpServer::Impl {
    Impl(const std::string& certFile, const std::string& keyFile, ServerLimits limits,
         RequestHandler handler, LanePredicate slowLane)
        : limits(limits), handler(std::move(handler)), slowLane(std::move(slowLane)),
          tls(certFile, keyFile), epoll(epoll_create1(EPOLL_CLOEXEC)),
          wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        if (!epoll.valid() || !wake.valid())
            throw std::runtime_error("cannot create the event loop");
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = wakeId;
        epoll_ctl(epoll.get(), EPOLL_CTL_ADD, wake.get(), &event);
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
        // Tries the resolved addresses in order and keeps the first that can be bound and listened
        // on; bound stays -1 if none can.
        for (addrinfo* at = found; at && bound < 0; at = at->ai_next) {
            FileDescriptor socket(::socket(
                at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol));
            if (!socket.valid())
                continue;
            int yes = 1;
            // Lets a restarted server take its port again while old connections on it are still in
            // TIME_WAIT.
            setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            if (::bind(socket.get(), at->ai_addr, at->ai_addrlen) != 0 ||
                listen(socket.get(), 1024) != 0)
                continue;
            // The port is read back from the socket because a request for port 0 leaves the choice
            // to the kernel. The address family decides which structure holds it, and it comes in
            // network byte order.
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
            bound = ntohs(address.ss_family == AF_INET6
                              ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                              : reinterpret_cast<sockaddr_in&>(address).sin_port);
            listener = std::move(socket);
        }
        freeaddrinfo(found);
        if (listener.valid()) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = listenerId;
            epoll_ctl(epoll.get(), EPOLL_CTL_ADD, listener.get(), &event);
        }
        return bound;
    }

    bool run(std::atomic<bool>& running) {
        if (!listener.valid())
            return false;
        workers = std::make_unique<TaskQueue>(limits.workers, workerQueue);
        signInLane = std::make_unique<TaskQueue>(signInLaneThreads, signInLaneQueue);
        running = true;
        std::vector<epoll_event> events(256);
        auto lastSweep = SteadyClock::now();
        while (!stopping) {
            // The 100 ms limit makes the loop turn even without events, so deadlines and the end
            // of a listener's rest are noticed on a quiet server. An interrupted wait gives -1,
            // and the loop over events then does nothing.
            int count =
                epoll_wait(epoll.get(), events.data(), static_cast<int>(events.size()), 100);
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
                            [&](Connection& connection) { connection.onEvent(events[i].events); });
            }
            auto now = SteadyClock::now();
            if (listenerResting && now >= listenerRestEnd)
                watchListener(EPOLLIN);
            // A sweep walks all connections, so a busy loop that turns far more often still does
            // it at most once per 100 ms.
            if (now - lastSweep >= std::chrono::milliseconds(100)) {
                lastSweep = now;
                sweep(now);
            }
        }
        running = false;
        // Handlers still running finish; their replies are dropped with the connections.
        signInLane->shutdown();
        workers->shutdown();
        // False here means that epoll_wait failed and ended the loop, not a call to stop.
        return stopping;
    }

    void stop() {
        // The flag is set before the wake-up is written, so the loop sees it as soon as epoll_wait
        // returns.
        stopping = true;
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake.get(), &one, sizeof one);
    }

    // Runs one step of a connection's work on the socket thread, then closes the connection if
    // the step finished it, or watches for what it now waits for. Whatever goes wrong in it costs
    // that connection (closed, one log line), never the thread or the other connections.
    template <class Step> void guarded(std::uint64_t id, Step&& step) {
        auto it = connections.find(id);
        if (it == connections.end())
            return;
        try {
            step(*it->second.connection);
            settle(it->second);
        } catch (const std::exception& error) {
            dropAfterFailure(id, error.what());
        } catch (...) {
            dropAfterFailure(id, "unknown exception");
        }
    }

    void dropAfterFailure(std::uint64_t id, const char* what) {
        std::fprintf(stderr, "connection failure: %s\n", what);
        // The failure may have come after the connection was already removed, and close needs an
        // id that is still in the map.
        if (connections.count(id))
            close(id);
    }

    void settle(Watched& watched) {
        Connection& connection = *watched.connection;
        // close destroys the Watched entry this reference points to, so nothing may use it
        // afterwards.
        if (connection.closed())
            return close(connection.id());
        // While a worker has the request this is 0. epoll still reports EPOLLHUP and EPOLLERR
        // then, which is how a Busy connection learns that its client is gone.
        std::uint32_t wanted = connection.wantedEvents();
        if (watched.events == wanted)
            return;
        epoll_event event{};
        event.events = wanted;
        event.data.u64 = connection.id();
        epoll_ctl(epoll.get(), EPOLL_CTL_MOD, connection.socket(), &event);
        watched.events = wanted;
    }

    // --- accepting and closing ---------------------------------------------------------------

    void watchListener(std::uint32_t events) {
        // With events 0 the listener stays registered but reports no pending connections; EPOLLIN
        // resumes it.
        epoll_event event{};
        event.events = events;
        event.data.u64 = listenerId;
        epoll_ctl(epoll.get(), EPOLL_CTL_MOD, listener.get(), &event);
        listenerResting = events == 0;
    }

    void acceptAll() {
        // Takes pending connections until accept4 has no more to give. The listener is
        // non-blocking, so the last call fails with EAGAIN and the method returns.
        for (;;) {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            FileDescriptor socket(accept4(listener.get(), reinterpret_cast<sockaddr*>(&address),
                                          &length, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!socket.valid()) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Logs once per shortage: the flag is cleared only when an accept succeeds, so
                    // failed retries after each rest stay silent.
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
            if (!makeRoom(limitKey))
                continue;
            int yes = 1;
            // Small writes such as handshake messages and short replies go out at once instead of
            // waiting for earlier data to be acknowledged.
            setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            TlsSession session = makeServerTlsSession(tls.current(), socket.get());
            if (!session)
                continue;
            std::uint64_t id = nextId++;
            // Kept for epoll_ctl below, because the socket itself is moved into the connection
            // first.
            int fd = socket.get();
            // Counted only once the TLS session exists, so the early exits above have nothing to
            // undo; close takes the count back. The key must be used here before it is moved into
            // the connection.
            perAddress[limitKey]++;
            auto submit = [this](Connection& connection, std::shared_ptr<Request> request,
                                 bool lastOnConnection) {
                return submitRequest(connection.id(), std::move(request), lastOnConnection);
            };
            connections.emplace(
                id, Watched{std::make_unique<Connection>(id, std::move(socket), std::move(session),
                                                         peerText(address), std::move(limitKey),
                                                         limits, std::move(submit)),
                            EPOLLIN});
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = id;
            epoll_ctl(epoll.get(), EPOLL_CTL_ADD, fd, &event);
            // Starts the handshake at once, and settle then registers whatever the connection
            // waits for.
            guarded(id, [](Connection& connection) { connection.advance(); });
        }
    }

    // A client at its limit (or a full server) first gives up an idle keep-alive connection; a
    // client with nothing idle is refused the new one.
    bool makeRoom(const std::string& limitKey) {
        auto held = perAddress.find(limitKey);
        bool addressFull =
            held != perAddress.end() && held->second >= limits.maxConnectionsPerAddress;
        // A full server may give up an idle connection of any client; otherwise only one with the
        // same limit key qualifies.
        bool serverFull = static_cast<int>(connections.size()) >= limits.maxConnections;
        if (!addressFull && !serverFull)
            return true;
        const Connection* oldest = nullptr;
        for (auto& [id, watched] : connections) {
            const Connection& connection = *watched.connection;
            // Ids grow with each accept, so the lowest one is the connection accepted first, not
            // the one idle longest: of idle connections 5 and 9, 5 is closed.
            if (connection.isIdle() && (serverFull || connection.limitKey() == limitKey) &&
                (!oldest || connection.id() < oldest->id()))
                oldest = &connection;
        }
        if (!oldest)
            return false;
        close(oldest->id());
        return true;
    }

    // Forgets a connection; its TLS session and socket go with it.
    void close(std::uint64_t id) {
        // The id must be in the map. The entry is erased last, because the reference, its socket
        // and its limit key are all needed until then.
        auto it = connections.find(id);
        const Connection& connection = *it->second.connection;
        epoll_ctl(epoll.get(), EPOLL_CTL_DEL, connection.socket(), nullptr);
        // An address is dropped at zero, so the map holds only addresses with open connections.
        if (--perAddress[connection.limitKey()] <= 0)
            perAddress.erase(connection.limitKey());
        connections.erase(it);
    }

    // Connections past their deadline are closed without a word: a client that has not managed
    // to send a request head in time is not owed a reply.
    void sweep(SteadyClock::time_point now) {
        // Ids are collected first because close erases from the map, which would invalidate the
        // iterator of the running loop. Connections with a worker have the largest possible
        // deadline and so do not expire here.
        std::vector<std::uint64_t> expired;
        for (auto& [id, watched] : connections)
            if (watched.connection->deadline() <= now)
                expired.push_back(id);
        for (std::uint64_t id : expired)
            close(id);
    }

    // --- workers -----------------------------------------------------------------------------

    // Hands a request to a worker (sign-ins to their own lane); false when its queue is full.
    bool submitRequest(std::uint64_t id, std::shared_ptr<Request> request, bool lastOnConnection) {
        // Without a predicate all requests go to the ordinary workers. The predicate runs on the
        // socket thread, so a slow one would hold up every connection.
        bool slow = slowLane && slowLane(*request);
        // The task keeps the id, not the connection, which may be closed before the handler is
        // done. The shared pointer keeps the request alive for it.
        auto task = [this, request, id, lastOnConnection] {
            Reply reply = replyTo(handler, *request, lastOnConnection);
            reply.connection = id;
            post(std::move(reply));
        };
        // On false the connection answers 503 with a Retry-After header itself.
        return (slow ? signInLane : workers)->push(std::move(task));
    }

    void post(Reply reply) {
        {
            std::lock_guard lock(repliesMutex);
            replies.push_back(std::move(reply));
        }
        // Written after the reply is in the list, so the woken loop is sure to find it.
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake.get(), &one, sizeof one);
    }

    void takeReplies() {
        std::uint64_t count = 0;
        // Reading resets the counter and must come before the swap. A reply posted after the swap
        // then signals again; in the opposite order its signal could be consumed here and the
        // reply left waiting. One read may cover several replies.
        [[maybe_unused]] auto got = ::read(wake.get(), &count, sizeof count);
        std::vector<Reply> ready;
        {
            std::lock_guard lock(repliesMutex);
            // Only the swap is done under the lock, so workers can post while the replies are
            // being written to sockets.
            ready.swap(replies);
        }
        // A reply whose connection has gone in the meantime is dropped.
        for (Reply& reply : ready)
            guarded(reply.connection,
                    [&](Connection& connection) { connection.startReply(std::move(reply)); });
    }

    // Connections keep a reference to this, so it must outlive them.
    ServerLimits limits;
    RequestHandler handler;
    LanePredicate slowLane;
    TlsReloader tls;
    FileDescriptor epoll;
    FileDescriptor wake;
    FileDescriptor listener;
    bool listenerResting = false;
    bool outOfDescriptors = false;
    SteadyClock::time_point listenerRestEnd;
    // Set by stop and never cleared, so a later run would end without serving.
    std::atomic<bool> stopping{false};
    std::uint64_t nextId = 2;
    // Declared after the descriptors and the TLS context, so the connections go first.
    std::unordered_map<std::uint64_t, Watched> connections;
    std::unordered_map<std::string, int> perAddress;
    std::mutex repliesMutex;
    std::vector<Reply> replies;
    // Last, so their threads have stopped before anything a task touches goes.
    std::unique_ptr<TaskQueue> workers;
    std::unique_ptr<TaskQueue> signInLane;
};

HttpServer::HttpServer(const std::string& certFile, const std::string& keyFile, ServerLimits limits,
                       RequestHandler handler, LanePredicate slowLane)
    : impl_(std::make_unique<Impl>(certFile, keyFile, limits, std::move(handler),
                                   std::move(slowLane))) {}

// Defined here because destroying impl_ needs the complete Impl type, which the header only
// declares.
HttpServer::~HttpServer() = default;

int HttpServer::bind(const std::string& host, int port) {
    return impl_->bind(host, port);
}

bool HttpServer::run() {
    // The flag belongs to HttpServer so that isRunning can read it without access to Impl; the
    // loop sets and clears it.
    return impl_->run(running_);
}

void HttpServer::stop() {
    impl_->stop();
}

} // namespace ostrel::server
