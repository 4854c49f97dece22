#include "stand_in_server.h"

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

QList<QSslCertificate> StandInServer::caCertificates() {
    QFile file(caFile());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("test CA missing: %s", qPrintable(caFile()));
        return {};
    }
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

bool StandInServer::start(const QStringList& extraArguments) {
    stop();
    m_process = std::make_unique<QProcess>();
    // A test that crashes must not leave its server running (and holding the test's output open).
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->setProgram(QStringLiteral(OSTREL_SERVER_BIN));
    QStringList arguments{
        QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
        QStringLiteral("--port"),   QStringLiteral("0"),
        QStringLiteral("--data"),   m_data.path(),
        QStringLiteral("--seed"),   QStringLiteral(OSTREL_SEED_DIR),
        QStringLiteral("--cert"),   QStringLiteral(OSTREL_TEST_CA_DIR "/server.pem"),
        QStringLiteral("--key"),    QStringLiteral(OSTREL_TEST_CA_DIR "/server.key")};
    m_process->setArguments(arguments + extraArguments);
    // The server's access log goes to the test's own error output.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
    qWarning("ostrel-server did not report a port; output: %s", output.constData());
    return false;
}

void StandInServer::stop() {
    if (!m_process) {
        return;
    }
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
    m_port = 0;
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
