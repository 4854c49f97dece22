#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One run of an ostrel-server administration command (the binary the tests use), with what it
// printed. Standard input is `input` then closed, so a password is read from it.
struct CommandRun {
    int exitCode = -1; // -1: did not finish within the time allowed
    QString out;
    QString err;
};

CommandRun runServerCommand(const QStringList& arguments, const QByteArray& input = {},
                            int timeoutMs = 60000);
