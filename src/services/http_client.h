#pragma once

#include "api_error.h"
#include "server_config.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrlQuery>
#include <functional>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

class QIODevice;
class QNetworkReply;
class QNetworkRequest;

// A reply with a success status. `data` is the decoded JSON when the body had a JSON media type,
// otherwise the raw text as a JSON string (which no caller accepts in place of an object).
struct HttpResponse {
    int status = 0;
    nlohmann::ordered_json data;
    bool isJson = false;
};

// The HTTP client every server call goes through: base address with its API path, JSON bodies,
// the connection time-out, the 200–299 success rule, failure kinds, and two interceptors (one
// before each request is sent, one for each failure before it reaches the caller).
//
// The connection time-out covers establishing a connection only (TCP and TLS): a request that
// goes out on a connection already open, and every reply once connected, may take as long as the
// server needs.
class HttpClient : public QObject {
    Q_OBJECT
public:
    using RequestInterceptor = std::function<QCoro::Task<void>(QNetworkRequest&)>;
    // Called with the failure and the address of the request that failed (for a download that was
    // redirected, the address it was redirected to).
    using ErrorInterceptor = std::function<QCoro::Task<void>(const ApiError&, const QUrl&)>;

    explicit HttpClient(ServerConfig config, QObject* parent = nullptr);

    const ServerConfig& config() const { return m_config; }
    // Points the client at another server (or the same one with another pinned certificate).
    // Connections kept open to the old one are dropped; requests under way finish as they are.
    void setConfig(ServerConfig config);
    // The certificate of the last TLS handshake this client refused (not trusted by the system
    // store or the extra CAs, and not the pinned one); null when none was refused.
    const QSslCertificate& lastRefusedCertificate() const { return m_refusedCertificate; }
    void setRequestInterceptor(RequestInterceptor interceptor);
    void setErrorInterceptor(ErrorInterceptor interceptor);

    QCoro::Task<HttpResponse> get(const QString& path, const QUrlQuery& query = {});
    QCoro::Task<HttpResponse> post(const QString& path, const nlohmann::ordered_json& body);
    QCoro::Task<HttpResponse> patch(const QString& path, const nlohmann::ordered_json& body);
    // GETs `pathOrUrl` into the file `filePath`. A file of that name is removed first and the new
    // one created exclusively, so nothing put there by someone else is ever written through.
    // Redirects are followed (at most five, each to https only, none with the token). Every write
    // is checked: on any failure the partly written file is removed.
    QCoro::Task<void> download(const QString& pathOrUrl, const QString& filePath);

    // `segment` percent-encoded for use as one segment of a request path, e.g.
    // "/documents/" + pathSegment(id): "/", "?", "#", "%" and the like cannot change the path.
    // Throws ApiError for an empty segment, "." and "..", which no encoding keeps in place.
    static QString pathSegment(const QString& segment);

    // A path such as "/auth/login" joined after the base path; an absolute address stays as it is.
    QUrl resolve(const QString& pathOrUrl, const QUrlQuery& query = {}) const;
    // Whether `url` is on the configured server (scheme, host and port).
    bool isServerUrl(const QUrl& url) const;

private:
    struct Exchange {
        QByteArray verb;
        QUrl url;
        QByteArray body;
        QIODevice* sink = nullptr;     // takes the body of a 2xx reply
        bool intercepted = true;       // the request interceptor runs (not for redirect hops)
        bool followsRedirects = false; // a 3xx reply with a Location is handed back, not failed
    };
    struct Outcome {
        HttpResponse response;
        std::optional<QUrl> redirect; // the Location of a redirect, as sent
    };

    QCoro::Task<HttpResponse> sendJson(QByteArray verb, QString path, nlohmann::ordered_json body);
    QCoro::Task<Outcome> send(Exchange exchange);
    // One exchange: the request set up and intercepted, sent under the connection time-out, and
    // its reply read.
    QCoro::Task<Outcome> execute(const Exchange& exchange);
    // The request to `url` with the headers, redirect rule and trusted certificates every
    // exchange uses.
    QNetworkRequest buildRequest(const QUrl& url) const;
    // The outcome of a reply that has finished, or its failure.
    Outcome readOutcome(QNetworkReply& reply, const Exchange& exchange, bool connectTimedOut) const;

    ServerConfig m_config;
    QSslCertificate m_refusedCertificate;
    QNetworkAccessManager m_network;
    RequestInterceptor m_requestInterceptor;
    ErrorInterceptor m_errorInterceptor;
};
