/*
 * Prepares OpenSSL for the server's side of TLS: a context with the protocol rules, certificate
 * and key, then a session from it for each accepted socket. A context that cannot be set up
 * throws, while a failed session comes back empty for the caller to check.
 */
#include "transport/tls.h"

#include <stdexcept>

namespace ostrel::server {

TlsContext makeServerTlsContext(const std::string& certFile, const std::string& keyFile) {
    TlsContext context(SSL_CTX_new(TLS_server_method()));
    if (!context)
        throw std::runtime_error("cannot create a TLS context");
    SSL_CTX* ctx = context.get();
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION |
                                 SSL_OP_CIPHER_SERVER_PREFERENCE);
    // A write may send part of its data, and a retry may pass the same bytes from another address,
    // as when a buffer has been reallocated.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                              SSL_MODE_RELEASE_BUFFERS);
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1)
        throw std::runtime_error("cannot load the TLS certificate " + certFile + " or key " +
                                 keyFile);
    return context;
}

TlsSession makeServerTlsSession(SSL_CTX* context, int socket) {
    TlsSession session(SSL_new(context));
    if (!session)
        return session;
    // The session does not own the socket: freeing it leaves the descriptor open.
    SSL_set_fd(session.get(), socket);
    SSL_set_accept_state(session.get());
    return session;
}

} // namespace ostrel::server
