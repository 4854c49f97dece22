#pragma once

#include "printer_connection.h"

#include <QString>

// Any printer the system knows, through its own driver (the receipt drawn as text and pictures),
// or a PDF file ("Save as PDF"). Without a driver's help there is no status and no drawer.
class DriverPrinterConnection : public PrinterConnection {
public:
    struct Settings {
        QString printerName; // a system printer; empty for the system's default one
        QString pdfPath;     // when set, the receipt goes to this PDF file instead
    };

    explicit DriverPrinterConnection(Settings settings) : settings_(std::move(settings)) {}

    QFuture<PrintOutcome> print(const receipt::Document& document,
                                const PrinterProfile& profile) override;

private:
    Settings settings_;
};
