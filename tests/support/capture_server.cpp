/*
 * Accepts TLS connections on loopback, cuts the incoming bytes into HTTP requests, records them
 * and sends scripted or default replies. Bytes go from readyRead into the connection's buffer;
 * serve() takes one complete request out, picks its reply with nextReply() and starts a timer that
 * leads to answer(). With keepAlive, the end of an answer calls serve() again for whatever has
 * been buffered meanwhile. The `answering` flag keeps each connection to one reply at a time, and
 * everything needs a running event loop.
 */
#include "capture_server.h"

#include "stand_in_server.h"

#include <QFile>
#include <QFileInfo>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

namespace {
const QByteArray apiBase = "/api/v1";

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray reasonPhrase(int status) {
    return status < 300 ? "OK" : status < 400 ? "Redirect" : "Error";
}

// The path a script is keyed by: without the query, and below /api/v1 when it is there.
QByteArray scriptKey(QByteArray path) {
    // "/api/v1/sync/pull?since=5" becomes "/sync/pull", the same key as for a script given as
    // "/sync/pull".
    const qsizetype query = path.indexOf('?');
    if (query >= 0) {
        path.truncate(query);
    }
    // The slash is part of the test, so "/api/v10/x" is not taken for an API path; mid() keeps it
    // at the front of the key.
    return path.startsWith(apiBase + '/') ? path.mid(apiBase.size()) : path;
}
} // namespace

// Shared by the socket's readyRead handler and the pending reply timers, so it lives as long as
// any of them may still use it.
struct CaptureServer::Connection {
    QByteArray buffer;
    bool answering = false; // a reply is under way; further requests wait for it
};

// Unlike scriptKey, this keeps the /api/v1 prefix.
QByteArray CaptureServer::Request::pathOnly() const {
    const qsizetype query = path.indexOf('?');
    return query < 0 ? path : path.left(query);
}

QUrlQuery CaptureServer::Request::query() const {
    const qsizetype query = path.indexOf('?');
    return query < 0 ? QUrlQuery() : QUrlQuery(QString::fromUtf8(path.mid(query + 1)));
}

CaptureServer::CaptureServer(bool silent) : m_silent(silent) {
    if (silent) {
        // Port 0 lets the system choose a free port, which port() then reports. This listener is
        // plain TCP, so a client connects but its TLS handshake gets no answer.
        m_plain.listen(QHostAddress::LocalHost, 0);
        // Accepted connections are kept open and never answered.
        connect(&m_plain, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_plain.nextPendingConnection()) {
                socket->setParent(this);
            }
        });
        return;
    }
    const QString caDir = QFileInfo(StandInServer::caFile()).absolutePath();
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(
        QSslCertificate(readFile(caDir + QStringLiteral("/server.pem")), QSsl::Pem));
    // The key is read as an elliptic-curve key; server.key has to be of that kind to load.
    ssl.setPrivateKey(
        QSslKey(readFile(caDir + QStringLiteral("/server.key")), QSsl::Ec, QSsl::Pem));
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_tls.setSslConfiguration(ssl);
    m_tls.listen(QHostAddress::LocalHost, 0);
    // QSslServer queues a connection once its handshake is complete, so m_connections leaves out
    // clients that broke off before that.
    connect(&m_tls, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_tls.nextPendingConnection()) {
            ++m_connections;
            socket->setParent(this);
            auto connection = std::make_shared<Connection>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection] {
                connection->buffer += socket->readAll();
                serve(socket, connection);
            });
            // Bytes that arrived before readyRead was connected would not be signalled again, so
            // they are fetched here. If there are none, serve() simply returns.
            connection->buffer += socket->readAll();
            serve(socket, connection);
        }
    });
}

int CaptureServer::port() const {
    return m_silent ? m_plain.serverPort() : m_tls.serverPort();
}

QUrl CaptureServer::baseUrl() const {
    return url(QString::fromLatin1(apiBase));
}

// The path is appended as it stands, so it must begin with a slash.
QUrl CaptureServer::url(const QString& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port()) + path);
}

ServerConfig loopbackConfig(int port, std::chrono::milliseconds connectTimeout) {
    ServerConfig config;
    config.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(port));
    config.caCertificates = StandInServer::caCertificates();
    config.connectTimeout = connectTimeout;
    return config;
}

ServerConfig CaptureServer::config(std::chrono::milliseconds connectTimeout) const {
    return loopbackConfig(port(), connectTimeout);
}

// Several replies for one path queue up and are used once each, in order; after the last, the path
// gets the default reply again.
void CaptureServer::script(const QByteArray& path, Reply reply) {
    m_scripts[scriptKey(path)].append(std::move(reply));
}

void CaptureServer::scriptJson(const QByteArray& path, const QByteArray& json, int status) {
    script(path, Reply::of(status, json));
}

QList<CaptureServer::Request> CaptureServer::requestsTo(const QByteArray& path) const {
    QList<Request> matching;
    for (const Request& request : requests) {
        if (scriptKey(request.path) == scriptKey(path)) {
            matching.append(request);
        }
    }
    return matching;
}

// Runs when the request is complete, before the reply's delay. The default fields are copied at
// that moment, so changing them later affects only later requests.
CaptureServer::Reply CaptureServer::nextReply(const QByteArray& path) {
    auto it = m_scripts.find(scriptKey(path));
    if (it != m_scripts.end() && !it->second.isEmpty()) {
        return it->second.takeFirst();
    }
    Reply fallback;
    fallback.status = status;
    fallback.contentType = contentType;
    fallback.body = body;
    fallback.delay = delay;
    return fallback;
}

// Called whenever bytes arrive and after each kept-alive answer. It returns without touching the
// buffer while a reply is under way or the request is incomplete, and the next call parses from
// the start again.
void CaptureServer::serve(QTcpSocket* socket, const std::shared_ptr<Connection>& connection) {
    QByteArray& buffer = connection->buffer;
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (connection->answering || headerEnd < 0) {
        return;
    }
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes. A header that
            // occurs twice keeps its last value.
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
        }
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's "\r\n\r\n": with headerEnd at 100 and a length of 20, the request
    // needs 124 bytes. Without a Content-Length the body counts as empty.
    if (buffer.size() < headerEnd + 4 + length) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    // Removes just this request; bytes of a following one stay in the buffer.
    buffer.remove(0, headerEnd + 4 + length);
    requests.append(request);
    // Set before the timer starts, so that bytes arriving during the delay are only buffered.
    connection->answering = true;
    const Reply reply = nextReply(request.path);
    // With the socket as context, the timer does not fire once the socket is gone.
    QTimer::singleShot(reply.delay, socket,
                       [this, socket, connection, reply] { answer(socket, connection, reply); });
}

void CaptureServer::answer(QTcpSocket* socket, const std::shared_ptr<Connection>& connection,
                           const Reply& reply) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    // The length of the whole body, even when it goes out in pieces, so the client keeps waiting
    // for the rest.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    socket->write(head + "\r\n");

    // The body in `pieces` parts, the first at once, the others `pieceInterval` apart.
    const int pieces = std::max(1, reply.pieces);
    // Rounded up: 10 bytes in 4 pieces go as 3, 3, 3 and 1. For 5 bytes in 4 pieces the sizes are
    // 2, 2, 1 and 0, and the empty last piece still ends the answer.
    const qsizetype pieceSize = (reply.body.size() + pieces - 1) / pieces;
    auto finish = [this, socket, connection] {
        if (keepAlive) {
            connection->answering = false;
            // A request that was buffered during the answer brings no further readyRead, so it has
            // to be taken up here.
            serve(socket, connection);
        } else {
            // Closes only after the data already written has been sent.
            socket->disconnectFromHost();
        }
    };
    for (int i = 0; i < pieces; ++i) {
        const QByteArray piece = reply.body.mid(i * pieceSize, pieceSize);
        const bool last = i == pieces - 1;
        QTimer::singleShot(reply.pieceInterval * i, socket, [socket, piece, last, finish] {
            socket->write(piece);
            if (last) {
                finish();
            }
        });
    }
}

int closedPort() {
    // Listening first makes the system name a port that was free; closing the probe leaves it
    // without a listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}
