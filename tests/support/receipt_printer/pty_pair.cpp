/*
 * Runs socat as a child process for as long as the object lives and learns the names of the two
 * pseudo-terminals from its log. The constructor blocks until socat reports readiness or time runs
 * out; on failure both names stay empty and the error text is set.
 */
#include "pty_pair.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

PtyPair::PtyPair() {
    socat_.setProgram(QStringLiteral("socat"));
    socat_.setArguments({QStringLiteral("-d"), QStringLiteral("-d"),
                         QStringLiteral("pty,raw,echo=0"), QStringLiteral("pty,raw,echo=0")});
    socat_.setReadChannel(QProcess::StandardError); // where socat reports
    socat_.start();
    if (!socat_.waitForStarted(5000)) {
        error_ = QStringLiteral("socat did not start (scripts/install-deps.sh installs it): ") +
                 socat_.errorString();
        return;
    }
    // socat names both ends ("PTY is /dev/pts/N") and then says it is ready.
    const QRegularExpression ptyLine(QStringLiteral("PTY is (\\S+)"));
    QString log;
    const QDeadlineTimer deadline(5000);
    // The log is gathered across reads because the report can arrive in pieces; all rounds share
    // one five-second deadline.
    while (!log.contains(QStringLiteral("starting data transfer loop")) && !deadline.hasExpired()) {
        socat_.waitForReadyRead(int(deadline.remainingTime()));
        log += QString::fromLocal8Bit(socat_.readAllStandardError());
    }
    QStringList names;
    for (const QRegularExpressionMatch& match : ptyLine.globalMatch(log)) {
        names << match.captured(1);
    }
    if (names.size() != 2 || !log.contains(QStringLiteral("starting data transfer loop"))) {
        error_ = QStringLiteral("socat did not make a pseudo-terminal pair: ") + log;
        return;
    }
    first_ = names[0];
    second_ = names[1];
}

PtyPair::~PtyPair() {
    if (socat_.state() != QProcess::NotRunning) {
        socat_.terminate();
        // Asks first and kills after three seconds.
        if (!socat_.waitForFinished(3000)) {
            socat_.kill();
            socat_.waitForFinished(3000);
        }
    }
}
