// A shift's Z report as the printer puts it on paper: decoded from the printer's bytes at the
// narrowest and the widest paper.
#include "escpos_paper.h"
#include "services/receipt_printer/escpos_encoder.h"
#include "services/receipts/shift_report_content.h"
#include "test_program.h"

#include <QtTest>

namespace {

// Builds the closed shift whose amounts the test below expects on paper. The entries, drawer
// movements and counted cash go through the real computeFigures(), so the paper check covers the
// arithmetic as well as the layout. Changing an amount here means working out the totals in
// zReportOnPaper() again.
receipts::ShiftReport closedShift() {
    shifts::ReportInput input;
    input.openingFloat = 50000;
    // The sales show both payment forms: one names a single method for its whole 12,000, the other
    // splits 30,000 into 10,000 cash and 20,000 card. The return has a negative total but a
    // positive payment amount.
    input.entries = {
        {false, 12000, {{"payment_method", "cash"}}},
        {false,
         30000,
         {{"payments",
           {{{"method", "cash"}, {"amount", 10000}, {"reference", ""}},
            {{"method", "card"}, {"amount", 20000}, {"reference", "A1"}}}}}},
        {true, -2000, {{"payments", {{{"method", "cash"}, {"amount", 2000}, {"reference", ""}}}}}}};
    // Both amounts are positive; the kind decides whether the cash is added to or taken from the
    // drawer.
    input.movements = {{shifts::CashMovement::Kind::PayIn, 5000},
                       {shifts::CashMovement::Kind::PayOut, 1500}};
    input.noSaleOpenings = 1;
    // This is 500 below the expected 73,500, so the report has a shortage to print.
    input.countedCash = 73000;
    receipts::ShiftReport report;
    report.final = true;
    report.shopName = QStringLiteral("Corner Shop");
    report.openedAt = QDateTime(QDate(2026, 3, 5), QTime(8, 0), Qt::LocalTime);
    report.openedBy = QStringLiteral("amina");
    report.takenAt = QDateTime(QDate(2026, 3, 5), QTime(17, 30), Qt::LocalTime);
    report.takenBy = QStringLiteral("joseph");
    // The figures are computed from the input as it stands, so every field must be set before this
    // call.
    report.figures = shifts::computeFigures(input);
    return report;
}

} // namespace

class TestShiftReportPaper : public QObject {
    Q_OBJECT

private slots:
    void zReportOnPaper_data() {
        QTest::addColumn<int>("columns");
        QTest::newRow("58 mm") << 32;
        QTest::newRow("80 mm") << 48;
    }

    void zReportOnPaper() {
        QFETCH(int, columns);
        // Any width other than 32 gets the 80 mm profile, so a new row for another width needs its
        // own case here.
        const PrinterProfile profile =
            columns == 32 ? PrinterProfile::paper58mm() : PrinterProfile::paper80mm();
        EscPosPaper paper(profile.columns);
        // The bytes must be fed before problems() and text() are read, as both describe what was
        // decoded.
        QVERIFY(paper.feed(encodeEscPos(receipts::shiftReportDocument(closedShift()), profile)));
        QVERIFY2(paper.problems().isEmpty(), qPrintable(paper.problems().join(u'\n')));
        const QStringList text = paper.text();
        // On a miss the whole decoded paper is logged before false is returned, because QVERIFY
        // alone would not show what was printed.
        const auto has = [&text](const QString& line) {
            return text.contains(line) ? true : (qWarning() << text, false);
        };
        // Entries starting with '<' are the decoder's marks, such as "<cut>", not printed text, so
        // the width limit does not apply to them.
        for (const QString& line : text) {
            QVERIFY2(line.startsWith(u'<') || line.size() <= columns, qPrintable(line));
        }
        // Trimmed because the padding that centres a heading varies with the paper's width.
        QCOMPARE(text.at(0).trimmed(), QStringLiteral("Corner Shop"));
        QCOMPARE(text.at(1).trimmed(), QStringLiteral("Z report: shift closed"));
        QVERIFY(
            has(paperRow(QStringLiteral("Opened"), QStringLiteral("2026-03-05 08:00"), columns)));
        QVERIFY(has(paperRow(QStringLiteral("Closed by"), QStringLiteral("joseph"), columns)));
        QVERIFY(has(paperRow(QStringLiteral("SALES"), QStringLiteral("2"), columns)));
        // 12,000 from the first sale and the 10,000 cash part of the split one. The returned 2,000
        // is not taken off here but listed under the returns.
        QVERIFY(has(paperRow(QStringLiteral("Cash"), QStringLiteral("UGX 22,000"), columns)));
        QVERIFY(has(paperRow(QStringLiteral("Card"), QStringLiteral("UGX 20,000"), columns)));
        QVERIFY(
            has(paperRow(QStringLiteral("Total sales"), QStringLiteral("UGX 42,000"), columns)));
        QVERIFY(has(paperRow(QStringLiteral("RETURNS"), QStringLiteral("1"), columns)));
        QVERIFY(
            has(paperRow(QStringLiteral("Total returns"), QStringLiteral("UGX 2,000"), columns)));
        QVERIFY(has(paperRow(QStringLiteral("Pay-ins (1)"), QStringLiteral("UGX 5,000"), columns)));
        QVERIFY(
            has(paperRow(QStringLiteral("Pay-outs (1)"), QStringLiteral("UGX 1,500"), columns)));
        QVERIFY(has(paperRow(QStringLiteral("No-sale openings"), QStringLiteral("1"), columns)));
        // 50,000 + 22,000 - 2,000 + 5,000 - 1,500
        QVERIFY(
            has(paperRow(QStringLiteral("Expected cash"), QStringLiteral("UGX 73,500"), columns)));
        QVERIFY(
            has(paperRow(QStringLiteral("Counted cash"), QStringLiteral("UGX 73,000"), columns)));
        // Counted minus expected: 73,000 - 73,500 = -500. The minus sign stands before the
        // currency.
        QVERIFY(has(paperRow(QStringLiteral("Difference"), QStringLiteral("-UGX 500"), columns)));
        QCOMPARE(text.last(), QStringLiteral("<cut>"));
    }
};

OSTREL_TEST_MAIN(TestShiftReportPaper)
#include "tst_shift_report_paper.moc"
