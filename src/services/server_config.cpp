/*
 * Builds server settings from compiled-in values or a given address, and converts between typed
 * text, the API's base URL and the short address. normalizedAddress puts accepted text through
 * address(), so equivalent spellings end up as one string that can be stored and compared.
 */
#include "server_config.h"

#include "build_config.h"

namespace {

const QString apiPath = QStringLiteral("/api/v1");

} // namespace

ServerConfig ServerConfig::fromBuild() {
    ServerConfig config;
    const QString host = QString::fromLatin1(buildconfig::serverHost).trimmed();
    // With no host the URL stays empty, which makes hasAddress() false.
    if (!host.isEmpty()) {
        config.baseUrl = QUrl(QStringLiteral("https://%1%2").arg(host, apiPath));
    }
    const QByteArray pem(buildconfig::extraCaPem);
    if (!pem.trimmed().isEmpty()) {
        config.caCertificates = QSslCertificate::fromData(pem, QSsl::Pem);
    }
    return config;
}

ServerConfig ServerConfig::forAddress(const QString& address) {
    ServerConfig config = fromBuild();
    config.baseUrl = QUrl(address + apiPath);
    return config;
}

QString ServerConfig::address() const {
    if (!hasAddress()) {
        return {};
    }
    QUrl origin;
    origin.setScheme(baseUrl.scheme().toLower());
    origin.setHost(baseUrl.host().toLower());
    if (baseUrl.port(443) != 443) {
        origin.setPort(baseUrl.port());
    }
    return origin.toString();
}

QUrl ServerConfig::siteUrl(const QString& path) const {
    QUrl url = baseUrl;
    url.setPath(path);
    url.setQuery(QString());
    return url;
}

std::optional<QString> ServerConfig::normalizedAddress(const QString& typed) {
    QString text = typed.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // The scheme is added before parsing, so that in "shop.example:8443" the host is not read as a
    // scheme.
    if (!text.contains(QLatin1String("://"))) {
        text.prepend(QLatin1String("https://"));
    }
    const QUrl url(text, QUrl::StrictMode);
    QString path = url.path();
    // Trailing slashes are dropped first, so "/" counts as empty and "/api/v1/" matches the API
    // path.
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !(path.isEmpty() || path == apiPath)) {
        return std::nullopt;
    }
    ServerConfig config;
    config.baseUrl = url;
    return config.address();
}
