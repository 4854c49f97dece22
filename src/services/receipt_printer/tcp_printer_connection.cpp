/*
 * Sends one print job to a network printer over a connection made for that job. sendJob()
 * connects, asks for the status if the settings say so, writes the bytes and closes, and the first
 * step that fails decides the outcome. Each wait is bounded by a timeout, and the work runs on the
 * print thread with its own copy of the settings.
 */
#include "tcp_printer_connection.h"

#include "printer_status.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace {

PrintOutcome connectionFailure(const QTcpSocket& socket, const QString& place) {
    // The common causes get a plain sentence of their own, the rest carry Qt's error text.
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return PrintOutcome::failure(
            QStringLiteral("The printer at %1 refused the connection.").arg(place));
    case QAbstractSocket::HostNotFoundError:
        return PrintOutcome::failure(QStringLiteral("The printer at %1 was not found.").arg(place));
    case QAbstractSocket::SocketTimeoutError:
        return PrintOutcome::failure(
            QStringLiteral("The printer at %1 did not answer in time.").arg(place));
    default:
        break;
    }
    return PrintOutcome::failure(
        QStringLiteral("Could not reach the printer at %1: %2").arg(place, socket.errorString()));
}

// Waits until everything written has left, within the deadline.
bool flush(QTcpSocket& socket, const QDeadlineTimer& deadline) {
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            return false;
        }
    }
    return true;
}

// Returns fewer bytes than asked for when time runs out or the connection ends, so the caller has
// to compare sizes.
QByteArray readExactly(QTcpSocket& socket, qint64 size, const QDeadlineTimer& deadline) {
    QByteArray answer;
    while (answer.size() < size) {
        // Bytes that have already arrived are taken without waiting, even past the deadline.
        if (socket.bytesAvailable() == 0 &&
            (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))) {
            break;
        }
        // Asks just for what is missing: if 4 bytes come as 1 and then 3, the second read asks for
        // 3.
        answer += socket.read(size - answer.size());
    }
    return answer;
}

PrintOutcome sendJob(const TcpPrinterConnection::Settings& settings, const QByteArray& job) {
    const QString place = QStringLiteral("%1:%2").arg(settings.host).arg(settings.port);
    QTcpSocket socket;
    socket.connectToHost(settings.host, settings.port);
    if (!socket.waitForConnected(int(settings.connectTimeout.count()))) {
        return connectionFailure(socket, place);
    }
    const auto notInTime = [&](const QString& what) {
        // abort() closes at once and drops unsent bytes, where disconnectFromHost() would still
        // try to send them.
        socket.abort();
        return PrintOutcome::failure(what);
    };

    QStringList warnings;
    if (settings.askStatus) {
        const QDeadlineTimer deadline(settings.ioTimeout);
        socket.write(PrinterStatus::request());
        const QByteArray answers = flush(socket, deadline)
                                       ? readExactly(socket, PrinterStatus::answerSize, deadline)
                                       : QByteArray();
        if (answers.size() < PrinterStatus::answerSize) {
            return notInTime(QStringLiteral("The printer did not answer in time."));
        }
        const std::optional<PrinterStatus> status = PrinterStatus::fromRealTimeAnswers(answers);
        if (!status) {
            return notInTime(QStringLiteral("The printer's answer was not understood."));
        }
        // The job has not been written yet, so a printer that reports a problem receives none of
        // it.
        if (const QString problem = status->problem(); !problem.isEmpty()) {
            socket.disconnectFromHost();
            return PrintOutcome::failure(problem);
        }
        // Warnings do not stop the job; they go out with the successful outcome.
        warnings = status->warnings();
    }

    // A fresh deadline, so time spent on the status answer is not taken from the job.
    const QDeadlineTimer deadline(settings.ioTimeout);
    socket.write(job);
    if (!flush(socket, deadline)) {
        return notInTime(QStringLiteral("The printer did not take the receipt in time."));
    }
    socket.disconnectFromHost();
    // The socket may already be closed here, and waitForDisconnected() returns false for an
    // unconnected socket, which would turn a finished job into a failure. The wait uses what is
    // left of the job's deadline.
    if (socket.state() != QAbstractSocket::UnconnectedState &&
        !socket.waitForDisconnected(int(deadline.remainingTime()))) {
        return notInTime(QStringLiteral("The printer did not take the receipt in time."));
    }
    return PrintOutcome::success(warnings);
}

} // namespace

QFuture<PrintOutcome> TcpPrinterConnection::send(QByteArray job) {
    return runOnPrintThread(
        [settings = settings_, job = std::move(job)] { return sendJob(settings, job); });
}
