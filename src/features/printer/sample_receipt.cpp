#include "sample_receipt.h"

#include "core/number_text.h"

#include <QDateTime>
#include <QLocale>

using namespace receipt;

namespace {

QStringList nonBlankLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty()) {
            lines << line.trimmed();
        }
    }
    return lines;
}

void header(Document& document, const ReceiptShopLines& shop) {
    const QString name =
        shop.name.trimmed().isEmpty() ? QStringLiteral("Your shop's name") : shop.name.trimmed();
    document.text(name, Align::Center, Style{true, 1, 2});
    for (const QString& line : nonBlankLines(shop.address)) {
        document.text(line, Align::Center);
    }
}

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
constexpr double sampleCash = 40000;

} // namespace

Document sampleReceipt(const ReceiptShopLines& shop) {
    Document document;
    header(document, shop);
    document.separator();
    const QString when = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    document.row(QStringLiteral("Receipt"), QStringLiteral("T1-000042"));
    document.row(QStringLiteral("Date"), when);
    document.row(QStringLiteral("Cashier"), QStringLiteral("Amina"));
    document.separator();
    double total = 0;
    for (const SampleLine& line : sampleLines) {
        const double amount = line.quantity * line.unitPrice;
        total += amount;
        document.text(QString::fromUtf8(line.name));
        document.row(QStringLiteral("  %1 x %2")
                         .arg(numbertext::plainNumberText(line.quantity),
                              numbertext::moneyText(line.unitPrice)),
                     numbertext::moneyText(amount));
    }
    document.separator();
    document.row(QStringLiteral("TOTAL"), numbertext::moneyText(total), Style{true, 1, 1});
    document.row(QStringLiteral("Cash"), numbertext::moneyText(sampleCash));
    document.row(QStringLiteral("Change"), numbertext::moneyText(sampleCash - total));
    document.row(QStringLiteral("Paid by"), QStringLiteral("Cash"));
    document.feed();
    document.qrCode(QByteArrayLiteral("T1-000042"));
    for (const QString& line : nonBlankLines(shop.footer)) {
        document.text(line, Align::Center);
    }
    document.feed(3);
    document.cut();
    return document;
}

Document testPage(const ReceiptShopLines& shop, int columns, const QString& paperLabel) {
    Document document;
    document.text(QStringLiteral("Test page"), Align::Center, Style{true, 2, 2});
    header(document, shop);
    document.separator();
    document.text(paperLabel);
    QString ruler;
    for (int i = 1; i <= columns; ++i) {
        ruler += QChar(u'0' + i % 10);
    }
    document.text(ruler, Align::Left, {}, Overflow::Cut);
    document.row(QStringLiteral("Left"), QStringLiteral("Right"));
    document.text(QStringLiteral("Printed %1")
                      .arg(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)));
    document.feed(3);
    document.cut();
    return document;
}
