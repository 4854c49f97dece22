#pragma once

#include "printer_profile.h"
#include "receipt_document.h"

#include <QByteArray>

// Turns a receipt into the ESC/POS bytes for one printer: initialise, select the profile's code
// page, then each element in order. Text is laid out here, at the profile's width, so the printer
// never wraps a line on its own.
QByteArray encodeEscPos(const receipt::Document& document, const PrinterProfile& profile);
