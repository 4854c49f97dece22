#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class QNetworkReply;

// The connection time-out of one request: runs while a connection is being made, from the moment
// the socket starts connecting until the TLS session is up (or, without TLS, the request is out or
// the answer begins), and aborts the reply when it expires. A request on a connection that is
// already open never starts it.
class ConnectionTimer : public QObject {
    Q_OBJECT
public:
    ConnectionTimer(QNetworkReply* reply, std::chrono::milliseconds timeout);

    // Whether the reply was aborted because connecting took too long.
    bool timedOut() const { return m_timedOut; }
    // The reply has ended: nothing to watch any more.
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    bool m_timedOut = false;
};
