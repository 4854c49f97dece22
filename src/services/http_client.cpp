#include "http_client.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

namespace {

using Json = nlohmann::ordered_json;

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
        // QUrl::resolved would drop the base path, so the path is joined by hand.
        url = m_config.baseUrl;
        QString basePath = url.path();
        while (basePath.endsWith(QLatin1Char('/'))) {
            basePath.chop(1);
        }
        const QUrl relative(pathOrUrl);
        QString path = relative.path();
        if (!path.startsWith(QLatin1Char('/'))) {
            path.prepend(QLatin1Char('/'));
        }
        url.setPath(basePath + path);
        url.setQuery(relative.query());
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

bool HttpClient::isServerUrl(const QUrl& url) const {
    const QUrl& base = m_config.baseUrl;
    return url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
           url.port(443) == base.port(443);
}

QCoro::Task<HttpResponse> HttpClient::get(const QString& path, const QUrlQuery& query) {
    co_return co_await send("GET", resolve(path, query), {}, nullptr);
}

QCoro::Task<HttpResponse> HttpClient::post(const QString& path,
                                           const nlohmann::ordered_json& body) {
    co_return co_await send("POST", resolve(path), QByteArray::fromStdString(body.dump()), nullptr);
}

QCoro::Task<HttpResponse> HttpClient::patch(const QString& path,
                                            const nlohmann::ordered_json& body) {
    co_return co_await send("PATCH", resolve(path), QByteArray::fromStdString(body.dump()),
                            nullptr);
}

QCoro::Task<void> HttpClient::download(const QString& pathOrUrl, const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw ApiError(ApiErrorKind::other, "Could not write " + filePath.toStdString() + ": " +
                                                file.errorString().toStdString());
    }
    try {
        co_await send("GET", resolve(pathOrUrl), {}, &file);
        if (!file.flush()) {
            throw ApiError(ApiErrorKind::other, "Could not write " + filePath.toStdString());
        }
        file.close();
    } catch (...) {
        file.close();
        file.remove();
        throw;
    }
}

QCoro::Task<HttpResponse> HttpClient::send(QByteArray verb, QUrl url, QByteArray body,
                                           QIODevice* sink) {
    QPointer<HttpClient> self(this);
    std::optional<ApiError> failure;
    try {
        co_return co_await execute(verb, url, body, sink);
    } catch (const ApiError& error) {
        failure = error;
    }
    // The interceptor runs before the caller sees the failure, which then reaches it unchanged.
    if (m_errorInterceptor && self) {
        co_await m_errorInterceptor(*failure);
    }
    throw *failure;
}

QCoro::Task<HttpResponse> HttpClient::execute(const QByteArray& verb, const QUrl& url,
                                              const QByteArray& body, QIODevice* sink) {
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
    QPointer<HttpClient> self(this);
    if (m_requestInterceptor) {
        co_await m_requestInterceptor(request);
        if (!self) {
            throw ApiError(ApiErrorKind::other, "The connection to the server was closed");
        }
    }

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        m_network.sendCustomRequest(request, verb, body),
        [](QNetworkReply* r) { r->deleteLater(); });

    // The connection time-out: from the start of the request until the TLS session (or, without
    // TLS, the request) is through. Once connected, the server may take as long as it needs.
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
    QObject::connect(reply.get(), &QNetworkReply::encrypted, &connectTimer, &QTimer::stop);
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    if (sink) {
        QObject::connect(
            reply.get(), &QNetworkReply::readyRead, reply.get(), [sink, r = reply.get()] {
                const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (status >= 200 && status < 300) {
                    sink->write(r->readAll());
                }
            });
    }
    connectTimer.start();

    if (!reply->isFinished()) {
        co_await qCoro(reply.get()).waitForFinished();
    }
    if (!self) {
        reply.release(); // went with the network manager
        throw ApiError(ApiErrorKind::other, "The connection to the server was closed");
    }
    connectTimer.stop();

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

    HttpResponse response;
    response.status = statusAttribute.toInt();
    const QByteArray raw = sink ? QByteArray() : reply->readAll();
    if (sink && response.status >= 200 && response.status < 300) {
        sink->write(reply->readAll());
    }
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
    co_return response;
}
