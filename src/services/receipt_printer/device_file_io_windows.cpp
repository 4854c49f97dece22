#include "device_file_printer_connection.h"

// Windows reaches its printers through the spooler (WindowsSpoolerPrinterConnection).
PrintOutcome writeToPrinterDevice(const DeviceFilePrinterConnection::Settings&, const QByteArray&) {
    return PrintOutcome::failure(
        QStringLiteral("Printing to a device file is not available here; choose the printer by "
                       "its Windows name instead."));
}
