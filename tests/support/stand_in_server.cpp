/*
 * Runs the server binary as a child process and finds out from its output where it listens.
 * start() asks for any free port, waits for the line on stdout that names it and keeps the number
 * for baseUrl() and config(). The log goes by stderr to a file, from which
 * certificateFingerprint() reads. The data and scratch folders belong to the object, not to the
 * process, so they outlast stop() and serve the next start().
 */
#include "stand_in_server.h"
#include "test_paths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <csignal>
#include <sys/prctl.h>

StandInServer::StandInServer() = default;

StandInServer::~StandInServer() {
    stop();
}

QString StandInServer::caFile() {
    return QStringLiteral(OSTREL_TEST_CA_DIR "/ca.pem");
}

QString StandInServer::serverBinary() {
    // OSTREL_TEST_SERVER_BIN runs the tests against another build of the server.
    const QString other = qEnvironmentVariable("OSTREL_TEST_SERVER_BIN");
    return other.isEmpty() ? QStringLiteral(OSTREL_SERVER_BIN) : other;
}

// An unreadable file gives an empty list and a warning, not a failure.
QList<QSslCertificate> StandInServer::caCertificates() {
    QFile file(caFile());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("test CA missing: %s", qPrintable(caFile()));
        return {};
    }
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

QString StandInServer::logFile() const {
    return m_scratch.filePath(QStringLiteral("server.log"));
}

QString StandInServer::log() const {
    QFile file(logFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString StandInServer::certificateFingerprint() const {
    // A SHA-256 fingerprint has 32 bytes: 31 hex pairs followed by a colon and a last one without.
    static const QRegularExpression printed(
        QStringLiteral("fingerprint ((?:[0-9A-F]{2}:){31}[0-9A-F]{2})"));
    const QRegularExpressionMatchIterator matches = printed.globalMatch(log());
    QString last;
    // The log is appended to over restarts and may hold a fingerprint for each start, so the last
    // one counts.
    for (auto it = matches; it.hasNext();) {
        last = it.next().captured(1);
    }
    return last;
}

bool StandInServer::start(const QStringList& extraArguments) {
    // Ends a server still running from an earlier start() and resets the port to 0.
    stop();
    m_extraArguments = extraArguments;
    m_process = std::make_unique<QProcess>();
    // A test that crashes must not leave its server running (and holding the test's output open).
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->setProgram(serverBinary());
    // Port 0 lets the system pick a free port, so several servers can run side by side.
    QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("--port"),   QStringLiteral("0"),
                          QStringLiteral("--data"),   m_data.path(),
                          QStringLiteral("--seed"),   QStringLiteral(OSTREL_SEED_DIR)};
    // The test CA's certificate, unless the server is to make its own.
    if (!extraArguments.contains(QStringLiteral("--self-signed"))) {
        arguments << QStringLiteral("--cert") << QStringLiteral(OSTREL_TEST_CA_DIR "/server.pem")
                  << QStringLiteral("--key") << QStringLiteral(OSTREL_TEST_CA_DIR "/server.key");
    }
    m_process->setArguments(arguments + extraArguments);
    m_process->setStandardErrorFile(logFile(), QIODevice::Append);
    m_process->start();
    if (!m_process->waitForStarted(10000)) {
        qWarning("ostrel-server did not start: %s", qPrintable(m_process->errorString()));
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on https://[^:]+:(\\d+)"));
    QByteArray output;
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
        m_process->waitForReadyRead(200);
        output += m_process->readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return true;
        }
    }
    qWarning("ostrel-server did not report a port; output: %s\nlog: %s", output.constData(),
             qPrintable(log()));
    return false;
}

bool StandInServer::stop() {
    if (!m_process)
        return true;
    bool clean = true;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        bool exited = m_process->waitForFinished(10000);
        if (!exited) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        // Clean means that the server ended by itself within ten seconds of SIGTERM with code 0.
        // Having to be killed, dying from a signal or another exit code all give false.
        clean =
            exited && m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    }
    m_process.reset();
    m_port = 0;
    return clean;
}

bool StandInServer::restart() {
    // After an unclean stop the server is not started again, and the caller gets false.
    return stop() && start(m_extraArguments);
}

QUrl StandInServer::baseUrl() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(m_port));
}

ServerConfig StandInServer::config(std::chrono::milliseconds connectTimeout) const {
    ServerConfig config;
    config.baseUrl = baseUrl();
    config.caCertificates = caCertificates();
    config.connectTimeout = connectTimeout;
    return config;
}
