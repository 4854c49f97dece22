/*
 * Builds the two documents used to try out receipt settings: a made-up sale and a test page. The
 * sale is filled in as plain sale data and handed to saleDocument, so its layout follows that
 * function and the profile. The test page is put together here, line by line.
 */
#include "sample_receipt.h"

#include "services/receipts/receipt_content.h"

#include <QDateTime>

using namespace receipt;

namespace {

struct SampleLine {
    const char* name;
    double quantity;
    double unitPrice;
};
constexpr SampleLine sampleLines[] = {
    {"Sugar 1 kg", 2, 4500},
    {"Cooking oil 1 L", 1, 12000},
    {"Bread, sliced white loaf 600 g", 3, 3500},
};
// Has to cover the sample lines, 9000 + 12000 + 10500 = 31500, or the change worked out from it
// turns negative; as it stands the change is 8500.
constexpr double sampleCash = 40000;

} // namespace

Document sampleReceipt(const ReceiptSettings& settings, const PrinterProfile& profile) {
    receipts::SaleReceipt sale;
    sale.shopName = settings.shopName().trimmed().isEmpty() ? QStringLiteral("Your shop's name")
                                                            : settings.shopName().trimmed();
    sale.addressLines = settings.shopAddressLines();
    sale.footerLines = settings.footerLines();
    sale.time = QDateTime::currentDateTime();
    sale.receiptNumber = QStringLiteral("K7QM2-000042");
    sale.cashierName = QStringLiteral("Amina");
    for (const SampleLine& line : sampleLines) {
        const double amount = line.quantity * line.unitPrice;
        sale.lines.push_back({QString::fromUtf8(line.name), line.quantity, line.unitPrice, amount});
        sale.total += amount;
    }
    sale.cashReceived = sampleCash;
    sale.change = sampleCash - sale.total;
    return receipts::saleDocument(sale, profile);
}

Document testPage(const ReceiptSettings& settings, const PrinterProfile& profile,
                  const QString& paperLabel) {
    Document document;
    document.text(QStringLiteral("Test page"), Align::Center, Style{true, 2, 2});
    if (!settings.shopName().trimmed().isEmpty()) {
        document.text(settings.shopName().trimmed(), Align::Center, Style{true, 1, 1});
    }
    for (const QString& line : settings.shopAddressLines()) {
        document.text(line, Align::Center);
    }
    document.separator();
    document.text(paperLabel);
    QString ruler;
    for (int i = 1; i <= profile.columns; ++i) {
        // Column 10 prints 0 and column 11 prints 1, so each 0 marks ten more columns; a 48-column
        // ruler ends in 8.
        ruler += QChar(u'0' + i % 10);
    }
    // The ruler has exactly one digit for each of the profile's columns, so it should fill a
    // single line.
    document.text(ruler, Align::Left, {}, Overflow::Cut);
    document.row(QStringLiteral("Left"), QStringLiteral("Right"));
    document.text(
        QStringLiteral("Printed %1").arg(receipts::paperTimeText(QDateTime::currentDateTime())));
    document.feed(3);
    document.cut();
    return document;
}
