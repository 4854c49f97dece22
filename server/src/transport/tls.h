#pragma once

#include <memory>
#include <openssl/ssl.h>
#include <string>

namespace ostrel::server {

struct TlsContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct TlsSessionFree {
    void operator()(SSL* session) const { SSL_free(session); }
};

// OpenSSL objects owned, each freed exactly once.
using TlsContext = std::unique_ptr<SSL_CTX, TlsContextFree>;
using TlsSession = std::unique_ptr<SSL, TlsSessionFree>;

// The server side of TLS 1.2 and later with this certificate chain and key; throws when they
// cannot be loaded or do not match.
TlsContext makeServerTlsContext(const std::string& certFile, const std::string& keyFile);

// A session for one accepted socket, in the accepting state; nothing when OpenSSL cannot make one.
TlsSession makeServerTlsSession(SSL_CTX* context, int socket);

} // namespace ostrel::server
