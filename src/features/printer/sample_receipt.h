#pragma once

#include "services/receipt_printer/printer_profile.h"
#include "services/receipt_printer/receipt_document.h"
#include "services/receipts/receipt_settings.h"

#include <QString>

// A made-up cash sale (a few lines, cash received and change) with the shop's lines from
// `settings`, laid out as a real sale's receipt is, for the settings page to show how receipts
// will look.
receipt::Document sampleReceipt(const ReceiptSettings& settings, const PrinterProfile& profile);

// A short page that shows the printer works and how wide its lines are.
receipt::Document testPage(const ReceiptSettings& settings, const PrinterProfile& profile,
                           const QString& paperLabel);
