#pragma once

#include "printer_connection.h"

#include <QString>
#include <chrono>

// A network printer that takes raw ESC/POS bytes on a TCP port (9100 by default). Before a job
// it asks the printer for its status and prints nothing when it cannot print (out of paper, cover
// open, offline).
class TcpPrinterConnection : public RawPrinterConnection {
public:
    struct Settings {
        QString host;
        quint16 port = 9100;
        std::chrono::milliseconds connectTimeout{5000};
        std::chrono::milliseconds ioTimeout{10000}; // the status answer, and writing the whole job
        bool askStatus = true;
    };

    explicit TcpPrinterConnection(Settings settings) : settings_(std::move(settings)) {}

    QFuture<PrintOutcome> send(QByteArray job) override;

private:
    Settings settings_;
};
