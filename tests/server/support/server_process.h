#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// One ostrel-server child process on a free loopback port, with its own temporary data folder
// (kept across restart() so a test can check what survives).
class ServerProcess {
public:
    explicit ServerProcess(QStringList extraArguments = {});
    ~ServerProcess();

    // Starts the server and waits for its "listening on" line. False (with a QWARN of the
    // server's log) when it does not come up.
    bool start();
    // SIGTERM, then waits; true when the server exited cleanly.
    bool stop();
    bool restart() { return stop() && start(); }

    int port() const { return port_; }
    QString dataDir() const { return dataDir_.path(); }
    QString log() const;

    static QString caFile();

private:
    QStringList extraArguments_;
    QTemporaryDir dataDir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};
