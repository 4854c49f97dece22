#pragma once

#include "services/receipt_printer/printer_profile.h"
#include "services/receipt_printer/receipt_document.h"

#include <QImage>

// A receipt as the paper will look: drawn by the same painter the driver mode prints with, the
// profile's columns filling the printable width (dotsPerLine at `pixelsPerDot`), on a strip of
// paper with its blank margins either side: one strip however long the receipt.
QImage receiptImage(const receipt::Document& document, const PrinterProfile& profile,
                    qreal pixelsPerDot = 0.75);

// The paper's width in millimetres for a profile's printable width (58 or 80).
int paperWidthMm(const PrinterProfile& profile);
