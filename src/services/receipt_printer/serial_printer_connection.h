#pragma once

#include "printer_connection.h"

#include <QString>
#include <chrono>

// A printer on a serial port (COM1, /dev/ttyS0, a USB serial adapter). Serial printers often
// answer status requests late or not at all, so a job is sent without asking first.
class SerialPrinterConnection : public RawPrinterConnection {
public:
    enum class FlowControl { None, Hardware, Software };
    struct Settings {
        QString portName;
        qint32 baudRate = 9600; // 8 data bits, no parity, one stop bit
        FlowControl flowControl = FlowControl::Hardware;
        std::chrono::milliseconds ioTimeout{10000};
    };

    explicit SerialPrinterConnection(Settings settings) : settings_(std::move(settings)) {}

    QFuture<PrintOutcome> send(QByteArray job) override;

private:
    Settings settings_;
};
