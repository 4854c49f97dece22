#pragma once

#include <QProcess>
#include <QString>

// Two pseudo-terminals joined back to back by socat (raw, no echo): what is written to one is
// read from the other, like a null-modem cable between two serial ports.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isReady() const { return !first_.isEmpty() && !second_.isEmpty(); }
    QString error() const { return error_; }
    QString first() const { return first_; }
    QString second() const { return second_; }

private:
    QProcess socat_;
    QString first_;
    QString second_;
    QString error_;
};
