/*
 * Runs the real server as a child process for a test. start() launches it on a port the system
 * chooses and waits until the server prints its address, from which port_ is read; stop() ends it
 * and tells whether it exited normally with code 0. Data and log live under dataDir_, so a start()
 * after a stop() on the same object finds the earlier data.
 */
#include "server_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <csignal>
#include <sys/prctl.h>

ServerProcess::ServerProcess(QStringList extraArguments)
    : extraArguments_(std::move(extraArguments)) {}

ServerProcess::~ServerProcess() {
    stop();
}

QString ServerProcess::caFile() {
    return QStringLiteral(OSTREL_TEST_CERT_DIR "/ca.pem");
}

QString ServerProcess::log() const {
    QFile file(dataDir_.filePath("server.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool ServerProcess::start() {
    process_ = std::make_unique<QProcess>();
    // A test that crashes must not leave its server running (and holding the test's output open).
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Append keeps the messages of earlier runs when the server is started again.
    process_->setStandardErrorFile(dataDir_.filePath("server.log"), QIODevice::Append);
    QStringList arguments = {"--listen", "127.0.0.1",
                             "--port",   "0",
                             "--data",   dataDir_.filePath("data"),
                             "--seed",   QStringLiteral(OSTREL_SERVER_SEED_DIR),
                             "--cert",   QStringLiteral(OSTREL_TEST_CERT_DIR "/server.pem"),
                             "--key",    QStringLiteral(OSTREL_TEST_CERT_DIR "/server.key")};
    process_->start(QStringLiteral(OSTREL_SERVER_BINARY), arguments + extraArguments_);

    static const QRegularExpression line(R"(^listening on https://127\.0\.0\.1:(\d+)\s*$)");
    QByteArray output;
    QDeadlineTimer deadline(20000);
    // Also ends early when the process exits, so a server that refuses its arguments does not cost
    // the full 20 seconds.
    while (!deadline.hasExpired() && process_->state() != QProcess::NotRunning) {
        process_->waitForReadyRead(200);
        output += process_->readAllStandardOutput();
        auto match = line.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            port_ = match.captured(1).toInt();
            return true;
        }
    }
    qWarning().noquote() << "ostrel-server did not start; output:" << output << "log:" << log();
    return false;
}

bool ServerProcess::stop() {
    // Makes a second call harmless, as when the destructor follows an explicit stop().
    if (!process_ || process_->state() == QProcess::NotRunning)
        return true;
    process_->terminate();
    bool exited = process_->waitForFinished(10000);
    if (!exited) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    // Must be read before reset() destroys the process object. A server that had to be killed is
    // never clean.
    bool clean =
        exited && process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
    process_.reset();
    return clean;
}
