#pragma once

#include "services/receipt_printer/receipt_document.h"

#include <QString>

// What the shop's own lines on a receipt say.
struct ReceiptShopLines {
    QString name;
    QString address; // one line of the address per line of text
    QString footer;
};

// A made-up cash sale (a few lines, cash received and change) with the shop's lines, for the
// settings page to show how a receipt will look.
receipt::Document sampleReceipt(const ReceiptShopLines& shop);

// A short page that shows the printer works and how wide its lines are.
receipt::Document testPage(const ReceiptShopLines& shop, int columns, const QString& paperLabel);
