/*
 * Passes a job to a Windows print queue from the print thread and turns the returned error text
 * into an outcome. On other systems the same call reports a failure.
 */
#include "windows_spooler_printer_connection.h"

#ifdef Q_OS_WIN
#include "windows_raw_spool.h"
#endif

QFuture<PrintOutcome> WindowsSpoolerPrinterConnection::send(QByteArray job) {
    return runOnPrintThread([name = printerName_, job = std::move(job)] {
#ifdef Q_OS_WIN
        // An empty error means the queue took the bytes, not that the paper is out.
        const std::wstring error = sendRawToWindowsPrinter(name.toStdWString(), L"Receipt",
                                                           job.constData(), size_t(job.size()));
        if (!error.empty()) {
            return PrintOutcome::failure(QStringLiteral("Could not print on %1: %2")
                                             .arg(name, QString::fromStdWString(error)));
        }
        return PrintOutcome::success();
#else
        return PrintOutcome::failure(
            QStringLiteral("The printer %1 is a Windows printer; this system has none.").arg(name));
#endif
    });
}
