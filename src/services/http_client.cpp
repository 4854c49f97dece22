#include "http_client.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>
#include <qcoro/qcorofuture.h>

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

// Waits until `reply` has finished or is gone: it goes with the network manager when the client is
// destroyed, and a wait for its signal alone would then never end.
QCoro::Task<void> finishedOrGone(QNetworkReply* reply) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QFuture<void> done = promise->future();
    auto finish = [promise] {
        if (!promise->future().isFinished()) {
            promise->finish();
        }
    };
    QObject::connect(reply, &QNetworkReply::finished, finish);
    QObject::connect(reply, &QObject::destroyed, finish);
    co_await done;
}

} // namespace

HttpClient::HttpClient(ServerConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)) {
    m_network.setTransferTimeout(0); // no send or receive time-out once connected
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
    Exchange exchange;
    exchange.verb = "POST";
    exchange.url = resolve(path);
    exchange.body = QByteArray::fromStdString(body.dump());
    const Outcome outcome = co_await send(std::move(exchange));
    co_return outcome.response;
}

QCoro::Task<HttpResponse> HttpClient::patch(const QString& path,
                                            const nlohmann::ordered_json& body) {
    Exchange exchange;
    exchange.verb = "PATCH";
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

QCoro::Task<HttpClient::Outcome> HttpClient::execute(const Exchange& exchange) {
    QNetworkRequest request(exchange.url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration ssl = request.sslConfiguration();
    if (!m_config.caCertificates.isEmpty()) {
        ssl.addCaCertificates(m_config.caCertificates);
    }
    request.setSslConfiguration(ssl);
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

    // The connection time-out runs while a connection is being made: from the moment the socket
    // starts connecting until the TLS session is up (or, without TLS, the request is out or the
    // answer begins). A request on a connection that is already open never starts it.
    bool connectTimedOut = false;
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    connectTimer.setTimerType(Qt::PreciseTimer);
    connectTimer.setInterval(m_config.connectTimeout);
    QObject::connect(&connectTimer, &QTimer::timeout, reply.get(),
                     [&connectTimedOut, r = reply.get()] {
                         connectTimedOut = true;
                         r->abort();
                     });
    QObject::connect(reply.get(), &QNetworkReply::socketStartedConnecting, &connectTimer,
                     [&connectTimer] {
                         if (!connectTimer.isActive()) {
                             connectTimer.start();
                         }
                     });
    QObject::connect(reply.get(), &QNetworkReply::encrypted, &connectTimer, &QTimer::stop);
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);

    // A download's body goes to the sink as it arrives; the first write that fails ends it.
    std::optional<QString> writeFailure;
    QIODevice* const sink = exchange.sink;
    auto drain = [sink, &writeFailure](QNetworkReply* r) {
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299 || writeFailure) {
            return;
        }
        const QByteArray data = r->readAll();
        if (!data.isEmpty() && sink->write(data) != data.size()) {
            writeFailure = sink->errorString();
            r->abort();
        }
    };
    if (sink) {
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                         [drain, r = reply.get()] { drain(r); });
    }

    const QPointer<QNetworkReply> alive(reply.get());
    if (!reply->isFinished()) {
        co_await finishedOrGone(reply.get());
    }
    if (!self || !alive) {
        reply.release(); // went with the network manager
        throw ApiError::connectionClosed();
    }
    connectTimer.stop();
    if (sink) {
        drain(reply.get());
    }
    if (writeFailure) {
        const auto* file = qobject_cast<QFileDevice*>(sink);
        const QString name = file ? file->fileName() : QStringLiteral("the download");
        throw ApiError(ApiErrorKind::other, "Could not write " + name.toStdString() + ": " +
                                                writeFailure->toStdString());
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) {
        if (connectTimedOut) {
            const QString seconds = QString::number(m_config.connectTimeout.count() / 1000.0);
            throw ApiError(ApiErrorKind::connectionTimeout,
                           QStringLiteral("No connection to the server within %1 seconds")
                               .arg(seconds)
                               .toStdString());
        }
        throw ApiError(kindOf(reply->error()), reply->errorString().toStdString());
    }
    const QNetworkReply::NetworkError transportError = reply->error();
    if (transportError != QNetworkReply::NoError &&
        transportError < QNetworkReply::ProxyConnectionRefusedError) {
        // The server started answering, then the connection broke.
        throw ApiError(kindOf(reply->error()), reply->errorString().toStdString());
    }

    Outcome outcome;
    HttpResponse& response = outcome.response;
    response.status = statusAttribute.toInt();
    const QByteArray location = reply->rawHeader("Location");
    if (exchange.followsRedirects && isRedirect(response.status) && !location.isEmpty()) {
        outcome.redirect = QUrl::fromEncoded(location);
        co_return outcome;
    }
    const QByteArray raw = sink ? QByteArray() : reply->readAll();
    response.isJson =
        isJsonMediaType(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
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
    co_return outcome;
}
