#pragma once

#include "services/server_config.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

// The real stand-in server as a child process on a free loopback port, with a data folder of its
// own (kept across stop()/start() so a test can restart it on the same data).
class StandInServer {
public:
    StandInServer();
    ~StandInServer();

    // Starts the server and waits until it listens; false (with a warning) when it did not start.
    bool start(const QStringList& extraArguments = {});
    void stop();

    int port() const { return m_port; }
    QUrl baseUrl() const; // https://127.0.0.1:PORT/api/v1
    QString dataFolder() const { return m_data.path(); }
    ServerConfig config(std::chrono::milliseconds connectTimeout = std::chrono::seconds(12)) const;

    static QString caFile();
    static QList<QSslCertificate> caCertificates();

private:
    QTemporaryDir m_data;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};
