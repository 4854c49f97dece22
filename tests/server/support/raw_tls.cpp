/*
 * Drives one socket by hand so that a test can stop at any stage of a connection. connect() comes
 * first, and handshake() is optional: once it has created ssl_, send() writes through TLS instead
 * of straight to the socket. closedByServer() reads below TLS in both cases, and close() returns
 * the object to its unconnected state.
 */
#include "raw_tls.h"

#include "stand_in_server.h"

#include <QDeadlineTimer>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

SSL_CTX* clientContext() {
    // Built on first use and shared by all connections, so the CA file is loaded once.
    static SSL_CTX* context = [] {
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        SSL_CTX_load_verify_locations(ctx, StandInServer::caFile().toUtf8().constData(), nullptr);
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        return ctx;
    }();
    return context;
}

// Waits until the socket is ready for what the TLS layer wants; false on time-out.
bool waitFor(int fd, int sslError, int timeoutMs) {
    pollfd poller{fd, static_cast<short>(sslError == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
    // A time-out (0) and a poll error (-1) both count as not ready.
    return ::poll(&poller, 1, timeoutMs) > 0;
}

} // namespace

RawConnection::~RawConnection() {
    close();
}

bool RawConnection::connect(int port, const std::string& sourceAddress) {
    // Writing to a connection the server has cut must fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    // Lets one object be reused: an earlier connection is dropped first, while the bytes in
    // received_ stay.
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        close();
        return false;
    }
    return true;
}

bool RawConnection::handshake(int timeoutMs) {
    ssl_ = SSL_new(clientContext());
    SSL_set_fd(ssl_, fd_);
    // Two separate settings: this one sends the name to the server, the next makes verification
    // compare it with the certificate.
    SSL_set_tlsext_host_name(ssl_, "localhost");
    SSL_set1_host(ssl_, "localhost");
    QDeadlineTimer deadline(timeoutMs);
    // The socket stays blocking; poll() before each step keeps the time-out.
    for (;;) {
        // SSL_get_error() also looks at the thread's error queue, so an old entry could be taken
        // for a failure of this step.
        ERR_clear_error();
        int result = SSL_connect(ssl_);
        if (result == 1)
            return true;
        int error = SSL_get_error(ssl_, result);
        if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) ||
            !waitFor(fd_, error, static_cast<int>(deadline.remainingTime())))
            return false;
    }
}

bool RawConnection::send(const QByteArray& bytes) {
    if (fd_ < 0)
        return false;
    if (ssl_) {
        ERR_clear_error();
        return SSL_write(ssl_, bytes.constData(), static_cast<int>(bytes.size())) ==
               static_cast<int>(bytes.size());
    }
    // A partial write counts as failure too.
    return ::send(fd_, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) ==
           bytes.size();
}

bool RawConnection::closedByServer(int timeoutMs) {
    if (fd_ < 0)
        return true;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        pollfd poller{fd_, POLLIN, 0};
        // Uses the time left, so a server that keeps sending small pieces cannot extend the limit.
        int ready = ::poll(&poller, 1, static_cast<int>(deadline.remainingTime()));
        if (ready <= 0)
            return false;
        char buffer[4096];
        // The plain bytes are enough to see the end: TLS records are not decoded here.
        ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        // 0 is an orderly end of stream and a negative result an error such as a reset.
        if (got <= 0)
            return true;
        received_.append(buffer, got);
    }
}

void RawConnection::close() {
    // SSL_free() leaves the descriptor open, since SSL_set_fd() does not hand over ownership; it
    // is closed separately below.
    if (ssl_)
        SSL_free(ssl_);
    ssl_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}
