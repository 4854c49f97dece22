/*
 * Copies the settings into the job, which writes to the device on another thread.
 */
#include "device_file_printer_connection.h"

QFuture<PrintOutcome> DeviceFilePrinterConnection::send(QByteArray job) {
    return runOnPrintThread([settings = settings_, job = std::move(job)] {
        return writeToPrinterDevice(settings, job);
    });
}
