#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSslServer>
#include <QTcpServer>

// A tiny scripted HTTPS responder on a free loopback port for cases the stand-in server never
// shows: it records every request and answers each with the configured status, content type and
// body. With `silent` it accepts connections and never speaks (not even the TLS handshake).
class CaptureServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;                      // with the query
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit CaptureServer(bool silent = false);

    int port() const;
    QList<Request> requests;
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body = "{}";

private:
    void onConnection(QTcpSocket* socket);

    bool m_silent;
    QSslServer m_tls;
    QTcpServer m_plain;
};

// A loopback port on which nothing listens (connections are refused at once).
int closedPort();
