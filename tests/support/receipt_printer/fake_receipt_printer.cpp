#include "fake_receipt_printer.h"

#include <QTcpSocket>
#include <sys/socket.h>
#include <unistd.h>

FakeReceiptPrinter::FakeReceiptPrinter(State state, quint16 port, QObject* parent)
    : QTcpServer(parent), state_(state) {
    if (!listen(QHostAddress::LocalHost, port)) {
        qFatal("fake printer: cannot listen on 127.0.0.1:%d: %s", port, qPrintable(errorString()));
    }
    if (state_ == State::NeverReads) {
        // Inherited by the accepted connections: the sender's window closes after a few kB.
        const int size = 4096;
        ::setsockopt(int(socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
}

FakeReceiptPrinter::~FakeReceiptPrinter() {
    for (qintptr descriptor : unreadDescriptors_) {
        ::close(int(descriptor));
    }
}

quint16 FakeReceiptPrinter::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void FakeReceiptPrinter::incomingConnection(qintptr descriptor) {
    ++connections_;
    if (state_ == State::NeverReads) {
        unreadDescriptors_ << descriptor; // never wrapped in a socket, so never read
        return;
    }
    auto* socket = new QTcpSocket(this);
    socket->setSocketDescriptor(descriptor);
    auto job = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, job] {
        const QByteArray bytes = socket->readAll();
        const qsizetype before = job->size();
        received_ += bytes;
        *job += bytes;
        answerStatusRequests(socket, *job, before);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, job] {
        emit jobReceived(*job);
        socket->deleteLater();
    });
}

void FakeReceiptPrinter::answerStatusRequests(QTcpSocket* socket, const QByteArray& job,
                                              qsizetype newFrom) {
    if (state_ == State::Silent) {
        return;
    }
    // Each request whose last byte arrived in this piece (a request may be split over pieces).
    QByteArray answers;
    for (qsizetype at = job.indexOf("\x10\x04", std::max<qsizetype>(0, newFrom - 2));
         at >= 0 && at + 2 < job.size(); at = job.indexOf("\x10\x04", at + 1)) {
        if (at + 2 >= newFrom) {
            answers.append(statusByte(static_cast<unsigned char>(job[at + 2])));
        }
    }
    if (!answers.isEmpty()) {
        socket->write(answers);
    }
}

char FakeReceiptPrinter::statusByte(int n) const {
    // Bits 1 and 4 are always set in a real-time status answer.
    int value = 0x12;
    if (n == 2 && state_ == State::PaperOut) {
        value |= 0x20; // stopped for the paper end
    }
    if (n == 2 && state_ == State::CoverOpen) {
        value |= 0x04;
    }
    if (n == 4 && state_ == State::PaperOut) {
        value |= 0x60 | 0x0C; // paper end and near end sensors
    }
    if (n == 4 && state_ == State::PaperNearEnd) {
        value |= 0x0C;
    }
    if (n == 1 && (state_ == State::PaperOut || state_ == State::CoverOpen)) {
        value |= 0x08; // offline
    }
    return char(value);
}
