#pragma once

#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <chrono>

// Where the server is and how the client connects to it. The app uses the values compiled into the
// build (fromBuild); tests point a client at their own stand-in server.
struct ServerConfig {
    QUrl baseUrl;                          // https://<host>/api/v1
    QList<QSslCertificate> caCertificates; // trusted in addition to the system's
    std::chrono::milliseconds connectTimeout{12000};

    static ServerConfig fromBuild();
    // The product web site: the server's host without the API path (legal pages live there).
    QUrl siteUrl(const QString& path) const;
};
