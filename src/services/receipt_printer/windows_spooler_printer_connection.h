#pragma once

#include "printer_connection.h"

#include <QString>

// A printer installed in Windows, fed ESC/POS bytes through its queue in RAW mode. The spooler
// keeps the job when the printer is busy or off, so there is no status request here.
class WindowsSpoolerPrinterConnection : public RawPrinterConnection {
public:
    explicit WindowsSpoolerPrinterConnection(QString printerName)
        : printerName_(std::move(printerName)) {}

    QFuture<PrintOutcome> send(QByteArray job) override;

private:
    QString printerName_;
};
