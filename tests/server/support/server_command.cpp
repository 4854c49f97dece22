/*
 * Runs the server binary once to its end, feeding it the input and collecting its exit code and
 * output.
 */
#include "server_command.h"

#include "stand_in_server.h"

#include <QProcess>

CommandRun runServerCommand(const QStringList& arguments, const QByteArray& input, int timeoutMs) {
    QProcess process;
    process.start(StandInServer::serverBinary(), arguments);
    CommandRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // A crash gives -1 but keeps the output, while a failed start or a time-out leaves both texts
    // empty.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
