#include "capture_server.h"

#include "stand_in_server.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>

namespace {
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray reasonPhrase(int status) {
    return status < 300 ? "OK" : "Error";
}
} // namespace

CaptureServer::CaptureServer(bool silent) : m_silent(silent) {
    if (silent) {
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
    ssl.setPrivateKey(
        QSslKey(readFile(caDir + QStringLiteral("/server.key")), QSsl::Ec, QSsl::Pem));
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_tls.setSslConfiguration(ssl);
    m_tls.listen(QHostAddress::LocalHost, 0);
    connect(&m_tls, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_tls.nextPendingConnection()) {
            onConnection(socket);
        }
    });
}

int CaptureServer::port() const {
    return m_silent ? m_plain.serverPort() : m_tls.serverPort();
}

void CaptureServer::onConnection(QTcpSocket* socket) {
    socket->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        Request request;
        const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0) {
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
            }
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer->size() < headerEnd + 4 + length) {
            return;
        }
        request.body = buffer->mid(headerEnd + 4, length);
        buffer->clear();
        requests.append(request);
        QByteArray reply =
            "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
        reply += "Content-Type: " + contentType + "\r\n";
        reply +=
            "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        reply += body;
        socket->write(reply);
        socket->disconnectFromHost();
    });
}

int closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}
