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
class HttpClient : public QObject {
    Q_OBJECT
public:
    using RequestInterceptor = std::function<QCoro::Task<void>(QNetworkRequest&)>;
    using ErrorInterceptor = std::function<QCoro::Task<void>(const ApiError&)>;

    explicit HttpClient(ServerConfig config, QObject* parent = nullptr);

    const ServerConfig& config() const { return m_config; }
    void setRequestInterceptor(RequestInterceptor interceptor);
    void setErrorInterceptor(ErrorInterceptor interceptor);

    QCoro::Task<HttpResponse> get(const QString& path, const QUrlQuery& query = {});
    QCoro::Task<HttpResponse> post(const QString& path, const nlohmann::ordered_json& body);
    QCoro::Task<HttpResponse> patch(const QString& path, const nlohmann::ordered_json& body);
    // GETs `pathOrUrl` into the file `filePath` (created or overwritten); a partly written file is
    // removed when the download fails.
    QCoro::Task<void> download(const QString& pathOrUrl, const QString& filePath);

    // A path such as "/auth/login" joined after the base path; an absolute address stays as it is.
    QUrl resolve(const QString& pathOrUrl, const QUrlQuery& query = {}) const;
    // Whether `url` is on the configured server (scheme, host and port).
    bool isServerUrl(const QUrl& url) const;

private:
    QCoro::Task<HttpResponse> send(QByteArray verb, QUrl url, QByteArray body, QIODevice* sink);
    QCoro::Task<HttpResponse> execute(const QByteArray& verb, const QUrl& url,
                                      const QByteArray& body, QIODevice* sink);

    ServerConfig m_config;
    QNetworkAccessManager m_network;
    RequestInterceptor m_requestInterceptor;
    ErrorInterceptor m_errorInterceptor;
};
