/*
 * Encodes the receipt on the calling thread, then hands the finished bytes to send().
 */
#include "printer_connection.h"

#include "escpos_encoder.h"

QFuture<PrintOutcome> RawPrinterConnection::print(const receipt::Document& document,
                                                  const PrinterProfile& profile) {
    return send(encodeEscPos(document, profile));
}
