/*
 * Sends a print job to a device file without blocking beyond the time limit.
 * writeToPrinterDevice() opens the device, asks for its status if wanted, and only then writes the
 * job, so a reported problem stops the receipt before anything prints. writeAll() and readUpTo()
 * loop over partial transfers and wait in ready(), which measures against a shared deadline.
 */
#include "device_file_printer_connection.h"
#include "printer_status.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Owns the open descriptor and closes it on every return path. It cannot be copied, as two owners
// would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Waits for the device to be ready for `events` within the deadline.
bool ready(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        // The remaining time is worked out anew on each round, so interrupting signals do not
        // extend the wait.
        const int result = ::poll(&entry, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (result > 0) {
            // A hang-up or an error also counts as ready: the read or write that follows then
            // reports it.
            return (entry.revents & (events | POLLHUP | POLLERR)) != 0;
        }
        if (result == 0 || errno != EINTR) {
            return false;
        }
    }
}

bool writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        if (!ready(fd, POLLOUT, deadline)) {
            return false;
        }
        const ssize_t count =
            ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        // EAGAIN and EINTR mean "try again": the count of -1 adds nothing below, and the loop
        // waits once more.
        if (count < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        written += std::max<ssize_t>(0, count);
    }
    return true;
}

// Returns what arrived by the deadline, possibly less than asked for, so callers must check the
// length. The size may be at most the 16 bytes of the buffer, because the read length is taken
// from it.
QByteArray readUpTo(int fd, qsizetype size, const QDeadlineTimer& deadline) {
    QByteArray answer;
    char buffer[16];
    while (answer.size() < size && ready(fd, POLLIN, deadline)) {
        const ssize_t count = ::read(fd, buffer, size_t(size - answer.size()));
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        // Zero means the other side has ended, and waiting longer would bring nothing.
        if (count <= 0) {
            break;
        }
        answer.append(buffer, count);
    }
    return answer;
}

} // namespace

PrintOutcome writeToPrinterDevice(const DeviceFilePrinterConnection::Settings& settings,
                                  const QByteArray& job) {
    const QByteArray path = settings.path.toLocal8Bit();
    bool readable = true;
    // Non-blocking mode leaves the waiting to poll() and its deadline. O_NOCTTY keeps a serial
    // device from becoming the program's controlling terminal.
    int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A device that refuses reading may still accept writing. It is then opened for output only,
    // and the status question is skipped since no answer could be read.
    if (fd < 0 && (errno == EACCES || errno == EINVAL)) {
        readable = false;
        fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) {
        return PrintOutcome::failure(
            QStringLiteral("Could not open the printer %1: %2")
                .arg(settings.path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    const Descriptor device(fd);
    const QString notInTime = QStringLiteral("The printer did not take the receipt in time.");

    QStringList warnings;
    if (settings.askStatus && readable) {
        // One deadline covers both the question and the answer, so the status check takes at most
        // one ioTimeout in all.
        const QDeadlineTimer deadline(settings.ioTimeout);
        if (!writeAll(fd, PrinterStatus::request(), deadline)) {
            return PrintOutcome::failure(notInTime);
        }
        const QByteArray answers = readUpTo(fd, PrinterStatus::answerSize, deadline);
        if (answers.size() < PrinterStatus::answerSize) {
            return PrintOutcome::failure(QStringLiteral("The printer did not answer in time."));
        }
        const std::optional<PrinterStatus> status = PrinterStatus::fromRealTimeAnswers(answers);
        if (!status) {
            return PrintOutcome::failure(
                QStringLiteral("The printer's answer was not understood."));
        }
        // A problem ends the job here, while warnings are carried along and returned with the
        // success.
        if (const QString problem = status->problem(); !problem.isEmpty()) {
            return PrintOutcome::failure(problem);
        }
        warnings = status->warnings();
    }
    // The job gets a full ioTimeout of its own, whatever the status check used. A failure here can
    // come after the device has already taken part of the receipt.
    if (!writeAll(fd, job, QDeadlineTimer(settings.ioTimeout))) {
        return PrintOutcome::failure(notInTime);
    }
    return PrintOutcome::success(warnings);
}
