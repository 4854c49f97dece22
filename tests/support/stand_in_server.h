#pragma once

#include "services/server_config.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

// The real stand-in server as a child process on a free loopback port, with a data folder of its
// own (kept across stop()/start() so a test can restart it on the same data). Its log (stderr)
// goes to a file of its own; log() reads it.
class StandInServer {
public:
    StandInServer();
    ~StandInServer();

    // Starts the server and waits until it listens; false (with a warning and the server's log)
    // when it did not start. It serves the test CA's certificate, or with "--self-signed" one it
    // makes in its data folder.
    bool start(const QStringList& extraArguments = {});
    // SIGTERM, then waits; true when the server exited cleanly (or was not running).
    bool stop();
    // Stops and starts again with the same arguments on the same data folder.
    bool restart();

    int port() const { return m_port; }
    // The server's process id while it runs (0 otherwise), for tests that watch its resources.
    qint64 processId() const { return m_process ? m_process->processId() : 0; }
    QUrl baseUrl() const; // https://127.0.0.1:PORT/api/v1
    QString dataFolder() const { return m_data.path(); }
    ServerConfig config(std::chrono::milliseconds connectTimeout = std::chrono::seconds(12)) const;
    // The SHA-256 fingerprint of the certificate served, as the server printed it at start.
    QString certificateFingerprint() const;
    // Everything the server has written to its log so far.
    QString log() const;
    QString logFile() const;

    static QString caFile();
    static QList<QSslCertificate> caCertificates();
    // The server built with the tests, or the one OSTREL_TEST_SERVER_BIN names.
    static QString serverBinary();

private:
    QTemporaryDir m_data;
    QTemporaryDir m_scratch; // the log, outside the data folder
    QStringList m_extraArguments;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};
