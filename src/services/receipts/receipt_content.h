#pragma once

#include "services/receipt_printer/printer_profile.h"
#include "services/receipt_printer/receipt_document.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What a sale's receipt says, and the paper it becomes on one printer.
namespace receipts {

struct SaleLine {
    QString name;
    double quantity = 0;
    double unitPrice = 0;
    double amount = 0;   // quantity x price, before the line's discount
    double discount = 0; // taken off the amount; 0 for none
};

// One tender as the paper lists it.
struct SalePayment {
    QString methodName; // "Card", "Mobile money", "Cash"
    double amount = 0;
    QString reference;
};

struct SaleReceipt {
    QString shopName;
    QStringList addressLines;
    QStringList footerLines;
    QDateTime time; // shown in local time
    QString receiptNumber;
    QString cashierName;
    std::vector<SaleLine> lines;
    double saleDiscount = 0; // taken off the subtotal; 0 for none
    double total = 0;
    std::optional<double> cashReceived; // only when the cashier typed it
    std::optional<double> change;
    QString paymentMethod = QStringLiteral("Cash");
    // Each tender of a sale paid more than one way; empty for a sale paid one way.
    std::vector<SalePayment> payments;
};

// How the receipt number is shown as a code: CODE128 when it fits across the paper, else QR.
enum class NumberCode { Barcode, Qr };
NumberCode numberCodeFor(const QString& receiptNumber, const PrinterProfile& profile);

// A quantity as the counter shows it: whole units as "2", parts of a unit as "0.5".
QString quantityText(double quantity);

// A time as the paper shows it: local date and time to the minute, "2026-12-17 22:56".
QString paperTimeText(const QDateTime& time);

// The receipt laid out for the profile's paper, ending with a cut. Money in the app's money text;
// empty fields (no shop name, no cashier, no number) leave their lines out.
receipt::Document saleDocument(const SaleReceipt& sale, const PrinterProfile& profile);

} // namespace receipts
