/*
 * Turns the data of a sale into a receipt document for one printer profile. saleDocument() adds
 * the parts in the order they appear on paper, with the amounts and totals as the caller gives
 * them. The profile matters only for the code at the end, where numberCodeFor() chooses between a
 * barcode and a QR code.
 */
#include "receipt_content.h"

#include "core/number_text.h"

#include <cmath>

namespace receipts {

namespace {

// CODE128 as the encoder prints it: code set B, 11 modules a character plus start, check and stop
// (13 modules), 2 dots a module.
constexpr int barcodeModuleDots = 2;

int code128Dots(const QString& data) {
    // The 3 stands for start, check and stop at 11 modules each, and the 2 for the wider stop. Ten
    // characters take 11 * 13 + 2 = 145 modules, or 290 dots. On a line of 384 dots 14 characters
    // fit with 378, while 15 would need 400.
    return (11 * (int(data.size()) + 3) + 2) * barcodeModuleDots;
}

// An empty text passes, so saleDocument() tests for an empty number itself.
bool printableAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            return false;
        }
    }
    return true;
}

} // namespace

NumberCode numberCodeFor(const QString& receiptNumber, const PrinterProfile& profile) {
    return printableAscii(receiptNumber) && code128Dots(receiptNumber) <= profile.dotsPerLine
               ? NumberCode::Barcode
               : NumberCode::Qr;
}

QString quantityText(double quantity) {
    // 2.0 equals its truncated value and is written as a whole number; 0.5 does not and keeps its
    // fraction.
    return quantity == std::trunc(quantity) ? numbertext::wholeNumberText(quantity)
                                            : numbertext::plainNumberText(quantity);
}

QString paperTimeText(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

receipt::Document saleDocument(const SaleReceipt& sale, const PrinterProfile& profile) {
    using receipt::Align;
    using receipt::Overflow;
    const receipt::Style bold{true, 1, 1};
    receipt::Document document;

    if (!sale.shopName.trimmed().isEmpty()) {
        document.text(sale.shopName.trimmed(), Align::Center, {true, 1, 2});
    }
    for (const QString& line : sale.addressLines) {
        document.text(line, Align::Center);
    }
    document.separator();
    if (!sale.receiptNumber.isEmpty()) {
        document.row(QStringLiteral("Receipt"), sale.receiptNumber, bold);
    }
    document.row(QStringLiteral("Date"), paperTimeText(sale.time));
    if (!sale.cashierName.isEmpty()) {
        document.row(QStringLiteral("Cashier"), sale.cashierName, {}, Overflow::Cut);
    }
    document.separator();

    double subtotal = 0;
    for (const SaleLine& line : sale.lines) {
        document.text(line.name);
        document.row(quantityText(line.quantity) + QStringLiteral(" x ") +
                         numbertext::moneyText(line.unitPrice),
                     numbertext::moneyText(line.amount));
        // Discounts are stored as positive amounts and negated for the paper.
        if (line.discount != 0) {
            document.row(QStringLiteral("  Discount"), numbertext::moneyText(-line.discount));
        }
        // An amount of 7.50 with a discount of 0.50 adds 7.00. The sum is used just for the
        // Subtotal row and does not affect the total.
        subtotal += line.amount - line.discount;
    }
    document.separator(u'=');
    // Without a discount on the whole sale there is nothing between subtotal and total to explain,
    // so both rows are left out.
    if (sale.saleDiscount != 0) {
        document.row(QStringLiteral("Subtotal"), numbertext::moneyText(subtotal));
        document.row(QStringLiteral("Discount"), numbertext::moneyText(-sale.saleDiscount));
    }
    document.row(QStringLiteral("TOTAL"), numbertext::moneyText(sale.total), bold);
    for (const SalePayment& payment : sale.payments) {
        const QString label = payment.reference.isEmpty()
                                  ? payment.methodName
                                  : payment.methodName + QStringLiteral(" ") + payment.reference;
        document.row(label, numbertext::moneyText(payment.amount), {}, Overflow::Cut);
    }
    // Tests whether a value is present, not whether it is zero: change of 0 is still printed when
    // it was given.
    if (sale.cashReceived) {
        document.row(QStringLiteral("Cash received"), numbertext::moneyText(*sale.cashReceived));
    }
    if (sale.change) {
        document.row(QStringLiteral("Change"), numbertext::moneyText(*sale.change));
    }
    document.row(QStringLiteral("Paid by"), sale.paymentMethod);
    document.separator();

    if (!sale.receiptNumber.isEmpty()) {
        if (numberCodeFor(sale.receiptNumber, profile) == NumberCode::Barcode) {
            document.barcode(sale.receiptNumber);
        } else {
            document.qrCode(sale.receiptNumber.toUtf8());
        }
    }
    for (const QString& line : sale.footerLines) {
        document.text(line, Align::Center);
    }
    // Blank lines move the footer clear of the cut.
    document.feed(3);
    document.cut();
    return document;
}

} // namespace receipts
