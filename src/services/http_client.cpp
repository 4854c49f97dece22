#include "http_client.h"

#include "certificate_fingerprint.h"
#include "connection_timer.h"
#include "core/signalled_or_gone.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

constexpr int maxRedirects = 5;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// "application/json", "application/problem+json", "text/json": any media type whose subtype is
// json or ends in +json.
bool isJsonMediaType(const QByteArray& contentType) {
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    const qsizetype slash = mediaType.indexOf('/');
    if (slash < 0) {
        return false;
    }
    const QByteArray subtype = mediaType.mid(slash + 1);
    return subtype == "json" || subtype.endsWith("+json");
}

ApiErrorKind kindOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return ApiErrorKind::connectionError;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return ApiErrorKind::receiveTimeout;
    default:
        return ApiErrorKind::other;
    }
}

// The text form of a failing status: the server's own "error" text when it sent one.
std::string statusMessage(int status, const Json& body) {
    std::string message = "The server answered with status " + std::to_string(status);
    if (body.is_object()) {
        const auto it = body.find("error");
        if (it != body.end() && it->is_string() && !it->get<std::string>().empty()) {
            message += ": " + it->get<std::string>();
        }
    }
    return message;
}

// The failures that say only that the certificate is not vouched for by a trusted authority (or
// names another host): a certificate the owner pinned for this address is accepted despite them.
// Expiry and the like still refuse it.
bool isPinnable(const QSslError& error) {
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::HostNameMismatch:
        return true;
    default:
        return false;
    }
}

// The refusal of a certificate, with its fingerprint for comparing with the server's.
ApiError refusedCertificateError(const QSslCertificate& certificate, bool changed,
                                 const QString& detail) {
    const QString fingerprint = certificateFingerprint(certificate);
    if (changed) {
        return ApiError::certificateRefused(
            QStringLiteral("The server's certificate has changed since it was "
                           "confirmed on this till, so it is refused (SHA-256 now %1). "
                           "Ask the shop's owner before confirming a new one.")
                .arg(fingerprint)
                .toStdString());
    }
    return ApiError::certificateRefused(
        QStringLiteral("The server's certificate is not trusted (%1; SHA-256 %2)")
            .arg(detail, fingerprint)
            .toStdString());
}

// Writes a download's body to its file as it arrives; the first write that fails ends the reply.
class DownloadWriter {
public:
    DownloadWriter(QNetworkReply* reply, QIODevice* sink) : m_reply(reply), m_sink(sink) {
        m_readyRead =
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { drain(); });
    }
    ~DownloadWriter() { QObject::disconnect(m_readyRead); }
    DownloadWriter(const DownloadWriter&) = delete;
    DownloadWriter& operator=(const DownloadWriter&) = delete;

    // The reply has ended: writes what is left, and fails when any write did.
    void finish() {
        drain();
        if (m_failure) {
            const auto* file = qobject_cast<QFileDevice*>(m_sink);
            const QString name = file ? file->fileName() : QStringLiteral("the download");
            throw ApiError(ApiErrorKind::other, "Could not write " + name.toStdString() + ": " +
                                                    m_failure->toStdString());
        }
    }

private:
    void drain() {
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299 || m_failure) {
            return;
        }
        const QByteArray data = m_reply->readAll();
        if (!data.isEmpty() && m_sink->write(data) != data.size()) {
            m_failure = m_sink->errorString();
            m_reply->abort();
        }
    }

    QNetworkReply* m_reply;
    QIODevice* m_sink;
    QMetaObject::Connection m_readyRead;
    std::optional<QString> m_failure;
};

// Fails when the server gave no complete answer: no connection (in time), or one that broke
// mid-answer.
void throwIfUnanswered(const QNetworkReply& reply, bool connectTimedOut,
                       std::chrono::milliseconds connectTimeout) {
    const bool answered = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (!answered && connectTimedOut) {
        const QString seconds = QString::number(connectTimeout.count() / 1000.0);
        throw ApiError(ApiErrorKind::connectionTimeout,
                       QStringLiteral("No connection to the server within %1 seconds")
                           .arg(seconds)
                           .toStdString());
    }
    const QNetworkReply::NetworkError error = reply.error();
    if (!answered ||
        (error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError)) {
        throw ApiError(kindOf(error), reply.errorString().toStdString());
    }
}

// The answer's status and body (none when a download took it); fails for a status outside
// 200–299 and for a JSON body that does not parse.
HttpResponse decodedResponse(QNetworkReply& reply, bool bodyTaken) {
    HttpResponse response;
    response.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray raw = bodyTaken ? QByteArray() : reply.readAll();
    response.isJson =
        isJsonMediaType(reply.header(QNetworkRequest::ContentTypeHeader).toByteArray());
    if (response.isJson) {
        if (!raw.trimmed().isEmpty()) {
            response.data = Json::parse(raw.constBegin(), raw.constEnd(), nullptr, false);
            if (response.data.is_discarded()) {
                throw ApiError(ApiErrorKind::other, "The server's reply is not valid JSON",
                               response.status);
            }
        }
    } else {
        response.data = raw.toStdString();
    }
    if (response.status < 200 || response.status > 299) {
        throw ApiError(ApiErrorKind::other, statusMessage(response.status, response.data),
                       response.status, response.data);
    }
    return response;
}

} // namespace

HttpClient::HttpClient(ServerConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)) {
    m_network.setTransferTimeout(0); // no send or receive time-out once connected
}

void HttpClient::setConfig(ServerConfig config) {
    m_config = std::move(config);
    m_refusedCertificate = QSslCertificate();
    m_network.clearConnectionCache();
    m_network.clearAccessCache();
}

void HttpClient::setRequestInterceptor(RequestInterceptor interceptor) {
    m_requestInterceptor = std::move(interceptor);
}

void HttpClient::setErrorInterceptor(ErrorInterceptor interceptor) {
    m_errorInterceptor = std::move(interceptor);
}

QUrl HttpClient::resolve(const QString& pathOrUrl, const QUrlQuery& query) const {
    QUrl url(pathOrUrl);
    if (url.scheme().isEmpty()) {
        // QUrl::resolved would drop the base path, so the path is joined by hand, in its encoded
        // form so that an encoded segment (see pathSegment) stays one segment.
        url = m_config.baseUrl;
        QString basePath = url.path(QUrl::FullyEncoded);
        while (basePath.endsWith(QLatin1Char('/'))) {
            basePath.chop(1);
        }
        const QUrl relative(pathOrUrl);
        QString path = relative.path(QUrl::FullyEncoded);
        if (!path.startsWith(QLatin1Char('/'))) {
            path.prepend(QLatin1Char('/'));
        }
        url.setPath(basePath + path, QUrl::TolerantMode);
        url.setQuery(relative.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    }
    if (!query.isEmpty()) {
        QUrlQuery merged(url);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
            merged.addQueryItem(key, value);
        }
        url.setQuery(merged);
    }
    return url;
}

QString HttpClient::pathSegment(const QString& segment) {
    // QUrl decodes "%2E" back to ".", so these cannot be sent as a segment at all.
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) {
        throw ApiError(ApiErrorKind::other,
                       "\"" + segment.toStdString() + "\" cannot name a record on the server");
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

bool HttpClient::isServerUrl(const QUrl& url) const {
    const QUrl& base = m_config.baseUrl;
    return url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
           url.port(443) == base.port(443);
}

QCoro::Task<HttpResponse> HttpClient::get(const QString& path, const QUrlQuery& query) {
    Exchange exchange;
    exchange.verb = "GET";
    exchange.url = resolve(path, query);
    const Outcome outcome = co_await send(std::move(exchange));
    co_return outcome.response;
}

QCoro::Task<HttpResponse> HttpClient::post(const QString& path,
                                           const nlohmann::ordered_json& body) {
    return sendJson("POST", path, body);
}

QCoro::Task<HttpResponse> HttpClient::patch(const QString& path,
                                            const nlohmann::ordered_json& body) {
    return sendJson("PATCH", path, body);
}

QCoro::Task<HttpResponse> HttpClient::sendJson(QByteArray verb, QString path,
                                               nlohmann::ordered_json body) {
    Exchange exchange;
    exchange.verb = std::move(verb);
    exchange.url = resolve(path);
    exchange.body = QByteArray::fromStdString(body.dump());
    const Outcome outcome = co_await send(std::move(exchange));
    co_return outcome.response;
}

QCoro::Task<void> HttpClient::download(const QString& pathOrUrl, const QString& filePath) {
    // Replaced, never written through: in a shared folder someone else may have put a file (or a
    // link) of that name there, even between the removal and the creation.
    QFile::remove(filePath);
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        throw ApiError(ApiErrorKind::other, "Could not write " + filePath.toStdString() + ": " +
                                                file.errorString().toStdString());
    }
    QPointer<HttpClient> self(this);
    try {
        Exchange exchange;
        exchange.verb = "GET";
        exchange.url = resolve(pathOrUrl);
        exchange.sink = &file;
        exchange.followsRedirects = true;
        for (int hop = 0;; ++hop) {
            const Outcome outcome = co_await send(exchange);
            if (!outcome.redirect) {
                break;
            }
            if (!self) {
                throw ApiError::connectionClosed();
            }
            const QUrl next = exchange.url.resolved(*outcome.redirect);
            if (hop == maxRedirects) {
                throw ApiError(ApiErrorKind::other, "The download was redirected more than " +
                                                        std::to_string(maxRedirects) + " times");
            }
            if (next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
                throw ApiError(ApiErrorKind::other,
                               "The download was redirected to an address without https: " +
                                   next.toString().toStdString());
            }
            // The token is for the server's own address, never for where it sends us on.
            exchange.url = next;
            exchange.intercepted = false;
        }
        file.close();
        if (file.error() != QFileDevice::NoError) {
            throw ApiError(ApiErrorKind::other, "Could not write " + filePath.toStdString() + ": " +
                                                    file.errorString().toStdString());
        }
    } catch (...) {
        file.close();
        file.remove();
        throw;
    }
}

QCoro::Task<HttpClient::Outcome> HttpClient::send(Exchange exchange) {
    QPointer<HttpClient> self(this);
    std::optional<ApiError> failure;
    try {
        co_return co_await execute(exchange);
    } catch (const ApiError& error) {
        failure = error;
    }
    // The interceptor runs before the caller sees the failure, which then reaches it unchanged.
    if (self && m_errorInterceptor) {
        co_await m_errorInterceptor(*failure, exchange.url);
    }
    throw *failure;
}

QNetworkRequest HttpClient::buildRequest(const QUrl& url) const {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration ssl = request.sslConfiguration();
    if (!m_config.caCertificates.isEmpty()) {
        ssl.addCaCertificates(m_config.caCertificates);
    }
    request.setSslConfiguration(ssl);
    return request;
}

QCoro::Task<HttpClient::Outcome> HttpClient::execute(const Exchange& exchange) {
    QNetworkRequest request = buildRequest(exchange.url);
    QPointer<HttpClient> self(this);
    if (exchange.intercepted && m_requestInterceptor) {
        co_await m_requestInterceptor(request);
        if (!self) {
            throw ApiError::connectionClosed();
        }
    }

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        m_network.sendCustomRequest(request, exchange.verb, exchange.body), [](QNetworkReply* r) {
            r->disconnect(); // no handler of this request runs after it
            r->deleteLater();
        });
    ConnectionTimer connectTimer(reply.get(), m_config.connectTimeout);
    // The system store and the extra CAs decide first; failing them, only the exact certificate
    // pinned for this address is accepted.
    auto refused = std::make_shared<QSslCertificate>();
    QObject::connect(
        reply.get(), &QNetworkReply::sslErrors, reply.get(),
        [pin = m_config.pinnedSha256, refused, r = reply.get()](const QList<QSslError>& errors) {
            const QSslCertificate peer = r->sslConfiguration().peerCertificate();
            if (!pin.isEmpty() && !peer.isNull() &&
                peer.digest(QCryptographicHash::Sha256) == pin &&
                std::all_of(errors.begin(), errors.end(), isPinnable)) {
                r->ignoreSslErrors(errors);
                return;
            }
            *refused = peer;
        });
    std::optional<DownloadWriter> writer;
    if (exchange.sink) {
        writer.emplace(reply.get(), exchange.sink);
    }

    const QPointer<QNetworkReply> alive(reply.get());
    if (!reply->isFinished()) {
        // The reply goes with the network manager when the client is destroyed: a wait for its
        // signal alone would then never end.
        co_await signalledOrGone(reply.get(), &QNetworkReply::finished);
    }
    if (!self || !alive) {
        reply.release(); // went with the network manager
        throw ApiError::connectionClosed();
    }
    connectTimer.stop();
    if (!refused->isNull() && reply->error() == QNetworkReply::SslHandshakeFailedError) {
        m_refusedCertificate = *refused;
        // "Changed" only when it is another certificate: the pinned one may fail for itself
        // (expired), which the detail says.
        const bool changed = !m_config.pinnedSha256.isEmpty() &&
                             refused->digest(QCryptographicHash::Sha256) != m_config.pinnedSha256;
        throw refusedCertificateError(*refused, changed, reply->errorString());
    }
    if (writer) {
        writer->finish();
    }
    co_return readOutcome(*reply, exchange, connectTimer.timedOut());
}

HttpClient::Outcome HttpClient::readOutcome(QNetworkReply& reply, const Exchange& exchange,
                                            bool connectTimedOut) const {
    throwIfUnanswered(reply, connectTimedOut, m_config.connectTimeout);
    Outcome outcome;
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = reply.rawHeader("Location");
    if (exchange.followsRedirects && isRedirect(status) && !location.isEmpty()) {
        outcome.response.status = status;
        outcome.redirect = QUrl::fromEncoded(location);
        return outcome;
    }
    outcome.response = decodedResponse(reply, exchange.sink != nullptr);
    return outcome;
}
