#include "server_config.h"

#include "build_config.h"

ServerConfig ServerConfig::fromBuild() {
    ServerConfig config;
    config.baseUrl =
        QUrl(QStringLiteral("https://%1/api/v1").arg(QLatin1String(buildconfig::serverHost)));
    const QByteArray pem(buildconfig::extraCaPem);
    if (!pem.trimmed().isEmpty()) {
        config.caCertificates = QSslCertificate::fromData(pem, QSsl::Pem);
    }
    return config;
}

QUrl ServerConfig::siteUrl(const QString& path) const {
    QUrl url = baseUrl;
    url.setPath(path);
    url.setQuery(QString());
    return url;
}
