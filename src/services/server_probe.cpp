/*
 * Sends one request through its own client and sorts the result into reached, untrusted or
 * unreachable.
 */
#include "server_probe.h"

#include "certificate_fingerprint.h"
#include "http_client.h"

QCoro::Task<ServerProbeResult> probeServer(const ServerConfig& config) {
    HttpClient client(config);
    ServerProbeResult result;
    try {
        co_await client.get(QStringLiteral("/users/me"));
        result.outcome = ServerProbeResult::Outcome::reached;
    } catch (const ApiError& error) {
        // An error status is still an answer, so this test comes before the certificate is looked
        // at.
        if (error.hasResponse()) {
            result.outcome = ServerProbeResult::Outcome::reached;
        } else if (!client.lastRefusedCertificate().isNull()) {
            result.outcome = ServerProbeResult::Outcome::untrusted;
            result.fingerprint = certificateFingerprint(client.lastRefusedCertificate());
            result.message = QString::fromStdString(error.what());
        } else {
            // The outcome keeps its initial value, unreachable; only the reason is added.
            result.message = QString::fromStdString(error.what());
        }
    }
    co_return result;
}
