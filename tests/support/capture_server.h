#pragma once

#include "services/server_config.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslServer>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <map>
#include <memory>

class QTcpSocket;

// A client configuration for https://127.0.0.1:PORT/api/v1 with the test CA trusted, for any
// loopback listener (the scripted responder below, a port nobody listens on).
ServerConfig loopbackConfig(int port,
                            std::chrono::milliseconds connectTimeout = std::chrono::seconds(12));

// The one scripted HTTPS responder of the tests, on a free loopback port, for what the stand-in
// server never does. It records every request and answers it with the next reply scripted for its
// path, or else with the default reply (the fields status, contentType, body and delay). A reply
// may come late, in pieces over time, with extra headers (a redirect's Location), and the
// connection may stay open for the next request (keepAlive) or close after each answer. With
// `silent` it accepts connections and never speaks (not even the TLS handshake).
//
// It runs on the test's own event loop, so tests wait through runTask or QTRY_*.
class CaptureServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;                      // with the query
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;

        QByteArray pathOnly() const; // without the query
        QUrlQuery query() const;
    };
    struct Reply {
        int status = 200;
        QByteArray body = "{}";
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers; // sent after the usual ones
        std::chrono::milliseconds delay{0};           // before the status line
        int pieces = 1;                               // the body in this many parts ...
        std::chrono::milliseconds pieceInterval{0};   // ... this far apart

        static Reply of(int status, QByteArray body, QByteArray contentType = "application/json") {
            Reply reply;
            reply.status = status;
            reply.body = std::move(body);
            reply.contentType = std::move(contentType);
            return reply;
        }
    };

    explicit CaptureServer(bool silent = false);

    int port() const;
    // https://127.0.0.1:PORT/api/v1, and a client configuration for it with the test CA.
    QUrl baseUrl() const;
    ServerConfig config(std::chrono::milliseconds connectTimeout = std::chrono::seconds(12)) const;
    // https://127.0.0.1:PORT followed by `path` (for addresses outside the API, e.g. a download).
    QUrl url(const QString& path) const;

    // Queues a reply for `path` ("/sync/pull": below /api/v1, or any other path from the root).
    void script(const QByteArray& path, Reply reply);
    void scriptJson(const QByteArray& path, const QByteArray& json, int status = 200);
    // The recorded requests to `path` (same form as for script).
    QList<Request> requestsTo(const QByteArray& path) const;
    // TLS connections accepted so far.
    int connections() const { return m_connections; }

    QList<Request> requests;
    // The default reply.
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body = "{}";
    std::chrono::milliseconds delay{0};
    // Whether a connection stays open after an answer (HTTP/1.1 keep-alive).
    bool keepAlive = false;

private:
    struct Connection;
    void serve(QTcpSocket* socket, const std::shared_ptr<Connection>& connection);
    void answer(QTcpSocket* socket, const std::shared_ptr<Connection>& connection,
                const Reply& reply);
    Reply nextReply(const QByteArray& path);

    bool m_silent;
    QSslServer m_tls;
    QTcpServer m_plain;
    int m_connections = 0;
    std::map<QByteArray, QList<Reply>> m_scripts;
};

// A loopback port on which nothing listens (connections are refused at once).
int closedPort();
