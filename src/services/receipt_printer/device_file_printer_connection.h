#pragma once

#include "printer_connection.h"

#include <QString>
#include <chrono>

// A printer seen as a device file (/dev/usb/lp0 for a USB printer on Linux). The status is asked
// for first where the device answers reads; a device opened for writing only prints without it.
class DeviceFilePrinterConnection : public RawPrinterConnection {
public:
    struct Settings {
        QString path = QStringLiteral("/dev/usb/lp0");
        std::chrono::milliseconds ioTimeout{10000};
        bool askStatus = true;
    };

    explicit DeviceFilePrinterConnection(Settings settings) : settings_(std::move(settings)) {}

    QFuture<PrintOutcome> send(QByteArray job) override;

private:
    Settings settings_;
};

// Writes the job to the device, on the calling thread (each system has its own file).
PrintOutcome writeToPrinterDevice(const DeviceFilePrinterConnection::Settings& settings,
                                  const QByteArray& job);
