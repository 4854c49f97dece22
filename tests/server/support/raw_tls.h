#pragma once

#include <QByteArray>
#include <openssl/ssl.h>
#include <string>

// One TCP connection to the server from a chosen loopback address (any of 127.0.0.0/8), for
// clients that misbehave on purpose: connect and say nothing, finish TLS and say nothing, send a
// request a byte at a time. Blocking calls with time-outs.
class RawConnection {
public:
    RawConnection() = default;
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connect(int port, const std::string& sourceAddress = "127.0.0.1");
    // TLS handshake against the test CA; false when it fails or takes longer than `timeoutMs`.
    bool handshake(int timeoutMs = 10000);
    // Writes over TLS once the handshake is done, raw before. False once the server is gone.
    bool send(const QByteArray& bytes);
    // True when the server closes the connection (end of stream or reset) within `timeoutMs`;
    // anything it sends first is kept in received().
    bool closedByServer(int timeoutMs);
    const QByteArray& received() const { return received_; }
    void close();

private:
    int fd_ = -1;
    SSL* ssl_ = nullptr;
    QByteArray received_;
};
