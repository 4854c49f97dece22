// The cash-up arithmetic: what the drawer should hold for a shift's float, sales by tender,
// returns, pay-ins and pay-outs, and the difference to what was counted.
#include "services/shifts/shift_report.h"
#include "test_program.h"

#include <QtTest>

using shifts::CashMovement;
using shifts::JournalEntry;
using shifts::Json;
using shifts::ReportInput;

// Lets a QVariant hold a ReportInput, so that addColumn and QFETCH can carry it from a data row to
// the test. The macro has to stand outside any namespace, hence its place above the unnamed one.
Q_DECLARE_METATYPE(ReportInput)

namespace {

// A sale as the counter queues it without tenders: all cash.
JournalEntry plainCashSale(double total) {
    // The leading false marks a sale; refund() passes true there. The body has no "payments" list,
    // so the cash share has to be worked out from "payment_method" and the total.
    return {false, total,
            Json{{"external_id", "s"},
                 {"items",
                  Json::array({{{"product_id", "p"}, {"quantity", 1.0}, {"unit_price", total}}})},
                 {"discount", 0},
                 {"payment_method", "cash"}}};
}

Json payment(const char* method, double amount) {
    return {{"method", method}, {"amount", amount}, {"reference", ""}};
}

// A sale paid with the given tenders, with a line discount and a sale discount.
JournalEntry tenderedSale(double total, Json payments, double lineDiscount = 0,
                          double saleDiscount = 0) {
    // The unit price is raised by both discounts, so price less discounts comes back to the total:
    // 9000 with discounts of 500 and 500 gives a price of 10000.
    Json item = {{"product_id", "p"},
                 {"quantity", 1.0},
                 {"unit_price", total + lineDiscount + saleDiscount}};
    // The key is left out at zero, so the calculation also meets items that have no "discount" at
    // all.
    if (lineDiscount != 0) {
        item["discount"] = lineDiscount;
    }
    // The braces are evaluated from left to right, so "payment_method" reads payments before the
    // later entry moves it away; keep that order. "cash_received" stays 0 even with a cash tender,
    // so the cash figure must come from the tenders.
    return {false, total,
            Json{{"external_id", "s"},
                 {"items", Json::array({item})},
                 {"discount", saleDiscount},
                 {"payment_method", payments.size() > 1 ? "split" : payments[0]["method"]},
                 {"receipt_number", "K7QM2-000001"},
                 {"payments", std::move(payments)},
                 {"cash_received", 0.0}}};
}

// The entry's own amount is negative, while "refund_total" and the tender stay positive. The
// figures are expected to report returns as positive amounts.
JournalEntry refund(double amount, const char* method) {
    return {true, -amount,
            Json{{"external_id", "r"},
                 {"sale_id", "s"},
                 {"refund_total", amount},
                 {"payments", Json::array({payment(method, amount)})}}};
}

CashMovement payIn(double amount) {
    return {CashMovement::Kind::PayIn, amount};
}

// The amount is positive here too: the kind alone says that the money leaves the drawer.
CashMovement payOut(double amount) {
    return {CashMovement::Kind::PayOut, amount};
}

} // namespace

class TestShiftReport : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs cashUp once for each row made here, pairing the two by the "_data" suffix.
    // Values must be streamed in column order and with the exact column type, which is why zeros
    // are written 0.0. Within ReportInput the order is float, entries, movements, openings without
    // a sale, counted cash.
    void cashUp_data() {
        QTest::addColumn<ReportInput>("input");
        QTest::addColumn<double>("cashSales");
        QTest::addColumn<double>("cardSales");
        QTest::addColumn<double>("expectedCash");
        QTest::addColumn<double>("difference");

        QTest::newRow("float only, counted right")
            << ReportInput{50000, {}, {}, 0, 50000.0} << 0.0 << 0.0 << 50000.0 << 0.0;
        // 12000 + 3500 = 15500 in cash sales, and with the float of 50000 the drawer should hold
        // 65500.
        QTest::newRow("cash sales without tenders")
            << ReportInput{50000, {plainCashSale(12000), plainCashSale(3500)}, {}, 0, 65500.0}
            << 15500.0 << 0.0 << 65500.0 << 0.0;
        QTest::newRow("card sales leave the drawer alone")
            << ReportInput{50000,
                           {tenderedSale(20000, Json::array({payment("card", 20000)}))},
                           {},
                           0,
                           50000.0}
            << 0.0 << 20000.0 << 50000.0 << 0.0;
        QTest::newRow("split: only the cash part")
            << ReportInput{0,
                           {tenderedSale(30000, Json::array({payment("cash", 10000),
                                                             payment("card", 20000)}))},
                           {},
                           0,
                           10000.0}
            << 10000.0 << 20000.0 << 10000.0 << 0.0;
        // 10000 + 8000 - 3000 = 15000. The return lowers the expected cash but not the cash sales,
        // which stay at 8000.
        QTest::newRow("cash return is handed back")
            << ReportInput{10000, {plainCashSale(8000), refund(3000, "cash")}, {}, 0, 15000.0}
            << 8000.0 << 0.0 << 15000.0 << 0.0;
        // Card sales also stay at 8000 although all of it was returned: sales and refunds are kept
        // apart per tender.
        QTest::newRow("card return leaves the drawer alone")
            << ReportInput{10000,
                           {tenderedSale(8000, Json::array({payment("card", 8000)})),
                            refund(8000, "card")},
                           {},
                           0,
                           10000.0}
            << 0.0 << 8000.0 << 10000.0 << 0.0;
        // 20000 + 5000 - 7500 - 500 = 17000.
        QTest::newRow("pay-in and pay-out")
            << ReportInput{20000, {}, {payIn(5000), payOut(7500), payOut(500)}, 0, 17000.0} << 0.0
            << 0.0 << 17000.0 << 0.0;
        // The difference is counted less expected, 21500 - 21000 = 500, so a surplus is positive
        // and a shortage negative.
        QTest::newRow("counted more") << ReportInput{20000, {plainCashSale(1000)}, {}, 0, 21500.0}
                                      << 1000.0 << 0.0 << 21000.0 << 500.0;
        QTest::newRow("counted less") << ReportInput{20000, {plainCashSale(1000)}, {}, 0, 20000.0}
                                      << 1000.0 << 0.0 << 21000.0 << -1000.0;
        // Cash sales of 1000.5 come out as 1001, so a half goes up. The drawer, 0.4 + 1000.5 - 0.5
        // = 1000.4, has to end at 1000.
        QTest::newRow("amounts in whole shillings")
            << ReportInput{0.4, {plainCashSale(1000.5)}, {payOut(0.5)}, 0, 1000.0} << 1001.0 << 0.0
            << 1000.0 << 0.0;
    }

    void cashUp() {
        QFETCH(ReportInput, input);
        QFETCH(double, cashSales);
        QFETCH(double, cardSales);
        QFETCH(double, expectedCash);
        QFETCH(double, difference);
        const shifts::ShiftFigures figures = shifts::computeFigures(input);
        QCOMPARE(figures.cashSales, cashSales);
        // Starts at 0 because a shift without card payments may have no card tender in the list.
        double card = 0;
        for (const shifts::TenderTotals& tender : figures.tenders) {
            if (tender.method == QLatin1String("card")) {
                card = tender.sales;
            }
        }
        QCOMPARE(card, cardSales);
        QCOMPARE(figures.expectedCash, expectedCash);
        // QVERIFY leaves the function on failure, so the optional is not read below when it is
        // empty.
        QVERIFY(figures.difference.has_value());
        QCOMPARE(*figures.difference, difference);
    }

    // One shift with everything at once: counts, totals, discounts, tender order, and an X report
    // without a count.
    void wholeShift() {
        // The counted cash is never set, which is what makes this a report without a count.
        ReportInput input;
        input.openingFloat = 100000;
        input.entries = {
            tenderedSale(9000, Json::array({payment("mobile_money", 9000)}), 500, 500),
            plainCashSale(4000),
            tenderedSale(6000, Json::array({payment("card", 2000), payment("cash", 4000)}), 250),
            refund(1500, "cash"),
        };
        input.movements = {payIn(2000), payOut(3000)};
        input.noSaleOpenings = 2;
        const shifts::ShiftFigures figures = shifts::computeFigures(input);
        // The return is counted on its own: 9000 + 4000 + 6000 = 19000 is not lowered by the 1500.
        QCOMPARE(figures.saleCount, 3);
        QCOMPARE(figures.salesTotal, 19000.0);
        QCOMPARE(figures.returnCount, 1);
        QCOMPARE(figures.returnsTotal, 1500.0);
        // Line and sale discounts are added up together: 500 + 500 + 250.
        QCOMPARE(figures.discountsTotal, 1250.0);
        QCOMPARE(figures.noSaleOpenings, 2);
        QCOMPARE(figures.tenders.size(), std::size_t(3));
        // Cash comes first, then card, then mobile money. This is neither the order of the
        // entries, where mobile money leads, nor that of the amounts, where its 9000 exceeds the
        // 8000 in cash.
        QCOMPARE(figures.tenders[0].method, QStringLiteral("cash"));
        // 4000 from the sale without tenders plus 4000 from the split one.
        QCOMPARE(figures.tenders[0].sales, 8000.0);
        QCOMPARE(figures.tenders[0].refunds, 1500.0);
        QCOMPARE(figures.tenders[1].method, QStringLiteral("card"));
        QCOMPARE(figures.tenders[2].method, QStringLiteral("mobile_money"));
        QCOMPARE(figures.expectedCash, 100000.0 + 8000 - 1500 + 2000 - 3000);
        QVERIFY(!figures.countedCash && !figures.difference);
        const Json kept = shifts::figuresToJson(figures);
        QCOMPARE(kept["expected_cash"].get<double>(), 105500.0);
        // The key must be present with a null value: kept is const, and looking up a missing key
        // in a const object is undefined.
        QVERIFY(kept["counted_cash"].is_null());
    }
};

OSTREL_TEST_APPLESS_MAIN(TestShiftReport)
#include "tst_shift_report.moc"
