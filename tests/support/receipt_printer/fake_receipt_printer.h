#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

class QTcpSocket;

// A network receipt printer on a free loopback port, on the caller's event loop. It records the
// bytes of every connection and answers each real-time status request (DLE EOT n) the way a
// printer in the chosen state does. With NeverReads it accepts connections and never reads from
// them (its receive buffer kept small), like a jammed printer.
class FakeReceiptPrinter : public QTcpServer {
    Q_OBJECT
public:
    enum class State { Ready, PaperOut, PaperNearEnd, CoverOpen, Silent, NeverReads };

    explicit FakeReceiptPrinter(State state = State::Ready, quint16 port = 0,
                                QObject* parent = nullptr);
    ~FakeReceiptPrinter() override;

    quint16 port() const { return serverPort(); }
    QByteArray received() const { return received_; } // everything, all connections in order
    int connections() const { return connections_; }

    // A loopback port where nobody listens (a connection there is refused).
    static quint16 closedPort();

signals:
    void jobReceived(const QByteArray& bytes); // a connection's bytes, once it closes

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void answerStatusRequests(QTcpSocket* socket, const QByteArray& job, qsizetype newFrom);
    char statusByte(int n) const;

    State state_;
    QByteArray received_;
    QList<qintptr> unreadDescriptors_;
    int connections_ = 0;
};
