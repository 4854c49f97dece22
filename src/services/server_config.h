#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

// Where the server is and how the client connects to it. The build names a default server
// (fromBuild); the till may be pointed at another one at run time (forAddress); tests point a
// client at their own stand-in server.
struct ServerConfig {
    QUrl baseUrl;                          // https://<host>/api/v1
    QList<QSslCertificate> caCertificates; // trusted in addition to the system's
    // The SHA-256 digest of the one certificate the owner confirmed for this address; empty when
    // none was confirmed. That exact certificate is accepted in place of a trusted chain.
    QByteArray pinnedSha256;
    std::chrono::milliseconds connectTimeout{12000};

    // The compiled-in server; no address at all when the build names none.
    static ServerConfig fromBuild();
    // The server at `address` (as normalizedAddress gives it), with the build's extra CAs.
    static ServerConfig forAddress(const QString& address);
    // The server's address as the till shows and stores it: https://host or https://host:port.
    // Empty when the config has no address.
    QString address() const;
    bool hasAddress() const { return baseUrl.isValid() && !baseUrl.host().isEmpty(); }
    // The product web site: the server's host without the API path (legal pages live there).
    QUrl siteUrl(const QString& path) const;

    // What a person typed ("shop.example", "192.168.1.20:8443", "https://shop.example:8443/")
    // as an address of the form address() gives; nothing for text that is no https address of a
    // host (another scheme, a user name, a query, a path other than the API's own).
    static std::optional<QString> normalizedAddress(const QString& typed);
};
