// A sale's receipt as the customer reads it: the paper decoded from the printer's bytes at each
// width, with the shop's lines, every sold line, the money, the number as a code and the cut.
#include "escpos_paper.h"
#include "services/receipt_printer/escpos_encoder.h"
#include "services/receipts/receipt_content.h"
#include "test_program.h"

#include <QtTest>

using receipts::SaleReceipt;

namespace {

SaleReceipt sampleSale() {
    SaleReceipt sale;
    sale.shopName = QStringLiteral("Corner Shop");
    sale.addressLines = {QStringLiteral("Plot 4, Main Street")};
    sale.footerLines = {QStringLiteral("Thank you for shopping")};
    sale.time = QDateTime(QDate(2026, 3, 5), QTime(14, 7), Qt::LocalTime);
    sale.receiptNumber = QStringLiteral("K7Q-000042");
    sale.cashierName = QStringLiteral("amina");
    sale.lines = {
        {QStringLiteral("Sugar 1 kg"), 2, 4500, 9000},
        {QStringLiteral("Long life whole milk 500 ml carton, family pack"), 1, 12500.5, 12500.5},
        {QStringLiteral("Rice (loose)"), 0.5, 3000, 1500}};
    sale.total = 23000.5;
    sale.cashReceived = 30000;
    sale.change = 6999.5;
    return sale;
}

QStringList paperOf(const SaleReceipt& sale, const PrinterProfile& profile) {
    EscPosPaper paper(profile.columns);
    const bool known = paper.feed(encodeEscPos(receipts::saleDocument(sale, profile), profile));
    return known && paper.problems().isEmpty() ? paper.text() : QStringList{};
}

} // namespace

class TestReceiptContent : public QObject {
    Q_OBJECT

private slots:
    void paperAtEachWidth_data() {
        QTest::addColumn<int>("columns");
        QTest::newRow("58 mm") << 32;
        QTest::newRow("80 mm wide font") << 42;
        QTest::newRow("80 mm") << 48;
    }

    void paperAtEachWidth() {
        QFETCH(int, columns);
        const PrinterProfile profile = columns == 32   ? PrinterProfile::paper58mm()
                                       : columns == 42 ? PrinterProfile::paper80mmWideFont()
                                                       : PrinterProfile::paper80mm();
        const QStringList paper = paperOf(sampleSale(), profile);
        QVERIFY(!paper.isEmpty());
        for (const QString& line : paper) {
            QVERIFY2(line.startsWith(u'<') || line.size() <= columns, qPrintable(line));
        }
        const auto has = [&paper](const QString& line) {
            return paper.contains(line) ? true : (qWarning() << paper, false);
        };
        // The shop's name is printed double height, centred by the printer.
        QVERIFY(paper.first().trimmed() == QStringLiteral("Corner Shop"));
        QVERIFY(has(paperRow(QStringLiteral("Receipt"), QStringLiteral("K7Q-000042"), columns)));
        QVERIFY(has(paperRow(QStringLiteral("Date"), QStringLiteral("2026-03-05 14:07"), columns)));
        QVERIFY(has(paperRow(QStringLiteral("Cashier"), QStringLiteral("amina"), columns)));
        QVERIFY(has(QStringLiteral("Sugar 1 kg")));
        QVERIFY(
            has(paperRow(QStringLiteral("2 x UGX 4,500"), QStringLiteral("UGX 9,000"), columns)));
        QVERIFY(
            has(paperRow(QStringLiteral("1 x UGX 12,501"), QStringLiteral("UGX 12,501"), columns)));
        QVERIFY(
            has(paperRow(QStringLiteral("0.5 x UGX 3,000"), QStringLiteral("UGX 1,500"), columns)));
        QVERIFY(has(paperRow(QStringLiteral("TOTAL"), QStringLiteral("UGX 23,001"), columns)));
        QVERIFY(
            has(paperRow(QStringLiteral("Cash received"), QStringLiteral("UGX 30,000"), columns)));
        QVERIFY(has(paperRow(QStringLiteral("Change"), QStringLiteral("UGX 7,000"), columns)));
        QVERIFY(has(paperRow(QStringLiteral("Paid by"), QStringLiteral("Cash"), columns)));
        // The long name wraps whole onto the lines below, never into the amounts' row.
        const QString longName = QStringLiteral("Long life whole milk 500 ml carton, family pack");
        const qsizetype first = paper.indexOf(QRegularExpression(QStringLiteral("Long life.*")));
        QVERIFY(first >= 0);
        QString joined;
        for (qsizetype i = first; !paper[i].startsWith(QStringLiteral("1 x")); ++i) {
            joined += (joined.isEmpty() ? QString() : QStringLiteral(" ")) + paper[i];
        }
        QCOMPARE(joined, longName);
        // The number as a code a scanner reads back, the footer, then the cut.
        QVERIFY(has(QStringLiteral("<barcode CODE128: K7Q-000042>")));
        QVERIFY(paper.indexOf(QStringLiteral("<barcode CODE128: K7Q-000042>")) <
                paper.indexOf(QRegularExpression(QStringLiteral(" *Thank you for shopping"))));
        QCOMPARE(paper.last(), QStringLiteral("<cut>"));
        QVERIFY(!paper.contains(QRegularExpression(QStringLiteral("^<drawer"))));
    }

    // A discounted sale paid several ways: each line's discount under it, the subtotal and the
    // sale's discount before the total, then each tender with its reference.
    void discountsAndTenders() {
        SaleReceipt sale = sampleSale();
        sale.lines[0].discount = 450;
        sale.saleDiscount = 1001;
        sale.total = 21550;
        sale.paymentMethod = QStringLiteral("Split");
        sale.payments = {{QStringLiteral("Card"), 10000, QStringLiteral("C-4821")},
                         {QStringLiteral("Mobile money"), 5000, {}},
                         {QStringLiteral("Cash"), 6550, {}}};
        sale.cashReceived = 10000;
        sale.change = 3450;
        const int columns = 48;
        const QStringList paper = paperOf(sale, PrinterProfile::paper80mm());
        QVERIFY(!paper.isEmpty());
        const QStringList expected = {
            paperRow(QStringLiteral("2 x UGX 4,500"), QStringLiteral("UGX 9,000"), columns),
            paperRow(QStringLiteral("  Discount"), QStringLiteral("UGX -450"), columns),
            paperRow(QStringLiteral("Subtotal"), QStringLiteral("UGX 22,551"), columns),
            paperRow(QStringLiteral("Discount"), QStringLiteral("UGX -1,001"), columns),
            paperRow(QStringLiteral("TOTAL"), QStringLiteral("UGX 21,550"), columns),
            paperRow(QStringLiteral("Card C-4821"), QStringLiteral("UGX 10,000"), columns),
            paperRow(QStringLiteral("Mobile money"), QStringLiteral("UGX 5,000"), columns),
            paperRow(QStringLiteral("Cash"), QStringLiteral("UGX 6,550"), columns),
            paperRow(QStringLiteral("Cash received"), QStringLiteral("UGX 10,000"), columns),
            paperRow(QStringLiteral("Change"), QStringLiteral("UGX 3,450"), columns),
            paperRow(QStringLiteral("Paid by"), QStringLiteral("Split"), columns)};
        // In this order on the paper.
        qsizetype at = -1;
        for (const QString& line : expected) {
            const qsizetype found = paper.indexOf(line, at + 1);
            QVERIFY2(found > at, qPrintable(line + QStringLiteral("\n") + paper.join(u'\n')));
            at = found;
        }
    }

    // Without typed cash there is no cash or change line; without a name or number their lines
    // are left out; a number too wide for a barcode on the paper comes as a QR code.
    void optionalParts() {
        SaleReceipt sale = sampleSale();
        sale.cashReceived.reset();
        sale.change.reset();
        sale.cashierName.clear();
        sale.shopName.clear();
        sale.receiptNumber = QStringLiteral("SHOP-TILL-0000000042");
        const QStringList paper = paperOf(sale, PrinterProfile::paper58mm());
        QVERIFY(!paper.isEmpty());
        QVERIFY(
            !paper.contains(QRegularExpression(QStringLiteral("^(Cash received|Change|Cashier)"))));
        QVERIFY(!paper.contains(QStringLiteral("Corner Shop")));
        QVERIFY(paper.contains(QStringLiteral("<qr: SHOP-TILL-0000000042>")));
        QCOMPARE(receipts::numberCodeFor(sale.receiptNumber, PrinterProfile::paper80mm()),
                 receipts::NumberCode::Barcode);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestReceiptContent)
#include "tst_receipt_content.moc"
