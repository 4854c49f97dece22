#pragma once

#include "server_config.h"

#include <QString>
#include <qcoro/qcorotask.h>

// What one request to a server said about reaching it and trusting its certificate.
struct ServerProbeResult {
    enum class Outcome {
        reached,    // the server answered over a trusted (or pinned) connection
        untrusted,  // the TLS handshake was refused: `fingerprint` is the certificate it showed
        unreachable // no answer; `message` says why
    };
    Outcome outcome = Outcome::unreachable;
    QString fingerprint;
    QString message;
};

// Asks the server at `config` for the signed-in user without a token: any HTTP answer (a 401
// included) proves the address and the certificate. Uses a client of its own, so no session,
// token or interceptor of the app's client is touched. Never throws.
QCoro::Task<ServerProbeResult> probeServer(const ServerConfig& config);
