/*
 * Prints a receipt by drawing it with QPainter, either on a system printer or into a PDF file.
 * print() copies its inputs into a job for a new thread, and there printJob() picks the target,
 * sets up the QPrinter and has ReceiptPainter draw on it. A failure to find, open or finish the
 * target comes back as a PrintOutcome with its own message.
 */
#include "driver_printer_connection.h"

#include "receipt_painter.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// A receipt PDF is as wide as the roll (203 dots per inch) and as long as an A4 page.
QPageSize receiptPageSize(const PrinterProfile& profile) {
    // The added 8 mm make room for the 4 mm margins left and right: 576 dots give about 72.1 mm,
    // so the page is about 80.1 mm wide.
    const qreal widthMm = profile.dotsPerLine * 25.4 / 203 + 8;
    return QPageSize(QSizeF(widthMm, 297), QPageSize::Millimeter, QStringLiteral("Receipt"));
}

PrintOutcome printJob(const DriverPrinterConnection::Settings& settings,
                      const receipt::Document& document, const PrinterProfile& profile) {
    const bool toPdf = !settings.pdfPath.isEmpty();
    const QPrinterInfo info = settings.printerName.isEmpty()
                                  ? QPrinterInfo::defaultPrinter()
                                  : QPrinterInfo::printerInfo(settings.printerName);
    // A PDF needs no printer, so a failed lookup matters only when no PDF path is set.
    if (!toPdf && info.isNull()) {
        return PrintOutcome::failure(
            settings.printerName.isEmpty()
                ? QStringLiteral("There is no default printer.")
                : QStringLiteral("The printer %1 was not found.").arg(settings.printerName));
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!toPdf) {
        printer.setPrinterName(info.printerName());
    }
    printer.setDocName(QStringLiteral("Receipt"));
    if (toPdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(settings.pdfPath);
        // Size, margins and output file must be set before the painter begins, as most QPrinter
        // settings have no effect on a running job.
        printer.setPageSize(receiptPageSize(profile));
        printer.setPageMargins(QMarginsF(4, 4, 4, 4), QPageLayout::Millimeter);
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        return PrintOutcome::failure(
            toPdf ? QStringLiteral("Could not write %1.").arg(settings.pdfPath)
                  : QStringLiteral("Could not print on %1.").arg(info.printerName()));
    }
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    ReceiptPainter receiptPainter(painter, page.width(), page.height(),
                                  [&printer] { return printer.newPage(); });
    receiptPainter.paint(document, profile);
    if (!painter.end()) {
        return PrintOutcome::failure(QStringLiteral("The receipt could not be finished."));
    }
    return PrintOutcome::success();
}

} // namespace

QFuture<PrintOutcome> DriverPrinterConnection::print(const receipt::Document& document,
                                                     const PrinterProfile& profile) {
    // Captured by value because the job can still be running after the caller's document and
    // profile are gone.
    return runOnPrintThread([settings = settings_, document, profile] {
        return printJob(settings, document, profile);
    });
}
