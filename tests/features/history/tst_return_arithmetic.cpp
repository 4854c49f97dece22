// The money of a return: quantities left to take back, each line's refund and the refund's
// tenders, always adding up to the whole money.
#include "features/history/return_arithmetic.h"
#include "test_program.h"

#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {

// 3 x 1000 and 2 x 2500 less 500 on the line, less 1000 on the sale: 6500, paid 2000 in cash and
// 4500 by card. The lines' parts of it: 2600 and 3900.
salereturn::Sale splitTenderSale() {
    // The tenders must add up to the sale's total, 2000 + 4500 = 6500, since the tender rows below
    // split refunds in that proportion.
    const Json payload = Json::parse(R"({"external_id":"s1","discount":1000.0,
        "payments":[{"method":"cash","amount":2000.0,"reference":""},
                    {"method":"card","amount":4500.0,"reference":"A-17"}]})");
    return salereturn::saleFromPayload(payload,
                                       {{"a", "Apples", 3, 1000, 0}, {"b", "Bread", 2, 2500, 500}});
}

using Returned = QHash<QString, double>;

} // namespace

// Most checks run on the split-tender sale above, whose amounts do not divide evenly, so the
// rounding shows. The others build a small sale of their own where they need a different remainder
// or a payload without tenders.
class TestReturnArithmetic : public QObject {
    Q_OBJECT

private slots:
    void paidPerLineAddsUpToTheTotal() {
        const salereturn::Sale sale = splitTenderSale();
        QCOMPARE(sale.total, 6500.0);
        // After the line discount the lines are worth 3000 and 4500, together 7500. Each carries
        // its share of the 6500 paid: 3000 x 6500 / 7500 = 2600 and 4500 x 6500 / 7500 = 3900.
        QCOMPARE(salereturn::paidPerLine(sale), std::vector<double>({2600, 3900}));
    }

    // `returned` is keyed by product and holds what earlier returns took back; `quantities` has
    // one entry per sale line, in the sale's order. `refunds` lists only the lines taken back now,
    // so it can be shorter than `quantities`.
    void refunds_data() {
        QTest::addColumn<Returned>("returned");
        QTest::addColumn<std::vector<double>>("quantities");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<std::vector<double>>("refunds"); // per line taken back
        QTest::addColumn<double>("total");
        // One of three apples: 2600 / 3 = 866.67, rounded to 867.
        QTest::newRow("partial") << Returned{} << std::vector<double>{1, 0} << true
                                 << std::vector<double>{867} << 867.0;
        QTest::newRow("whole sale") << Returned{} << std::vector<double>{3, 2} << true
                                    << std::vector<double>{2600, 3900} << 6500.0;
        QTest::newRow("second return of a line ends on its paid amount")
            << Returned{{"a", 1}} << std::vector<double>{2, 0} << true << std::vector<double>{1733}
            << 1733.0; // 867 + 1733 = 2600
        // One of two breads is half of the line's 3900. Counted from the price: 2500 less 250 of
        // the line's discount is 2250, and 2250 x 6500 / 7500 = 1950.
        QTest::newRow("the line's discount and the sale's share come off")
            << Returned{} << std::vector<double>{0, 1} << true << std::vector<double>{1950}
            << 1950.0;
        // Three were sold and two are back, so asking for two exceeds the one left. The whole
        // request is refused rather than cut down to one.
        QTest::newRow("more than left") << Returned{{"a", 2}} << std::vector<double>{2, 0} << false
                                        << std::vector<double>{} << 0.0;
        QTest::newRow("all already back")
            << Returned{{"a", 3}, {"b", 2}} << std::vector<double>{0, 1} << false
            << std::vector<double>{} << 0.0;
        // Choosing nothing gives no refund at all, not a refund of 0.
        QTest::newRow("nothing chosen")
            << Returned{} << std::vector<double>{0, 0} << false << std::vector<double>{} << 0.0;
        // The one bread would be allowed alone, but the negative apple quantity refuses the whole
        // request.
        QTest::newRow("negative quantity")
            << Returned{} << std::vector<double>{-1, 1} << false << std::vector<double>{} << 0.0;
    }
    void refunds() {
        QFETCH(Returned, returned);
        QFETCH(std::vector<double>, quantities);
        QFETCH(bool, allowed);
        QFETCH(std::vector<double>, refunds);
        QFETCH(double, total);
        const std::optional<salereturn::Refund> refund =
            salereturn::refundFor(splitTenderSale(), returned, quantities);
        QCOMPARE(refund.has_value(), allowed);
        // Refused rows end here, so their empty refunds and 0.0 total are only placeholders and
        // are not compared.
        if (!refund) {
            return;
        }
        std::vector<double> amounts;
        double sum = 0;
        for (const salereturn::RefundLine& line : refund->lines) {
            amounts.push_back(line.refund);
            sum += line.refund;
        }
        QCOMPARE(amounts, refunds);
        QCOMPARE(refund->total, total);
        // The lines' refunds must add up to the total as well, so a rounding difference between
        // the two cannot pass.
        QCOMPARE(sum, total);
    }

    // Unit by unit, in any order of lines, the refunds add up to exactly what the sale took, also
    // where a third of a line's amount is not whole money.
    void everyUnitBackOneAtATimeRefundsTheWholeSale() {
        // 3 x 1000 + 7 - 1 = 3006. The apples' part comes to about 2999, which does not divide by
        // three, so single units must round differently to meet the total.
        const salereturn::Sale sale =
            salereturn::saleFromPayload(Json::parse(R"({"external_id":"s","discount":1.0})"),
                                        {{"a", "Apples", 3, 1000, 0}, {"c", "Cake", 1, 7, 0}});
        QCOMPARE(sale.total, 3006.0);
        Returned returned;
        double refunded = 0;
        // Each pair names the same line twice, by its index for `quantities` and by its product id
        // for `returned`, and the two must match. The cake comes between the apples to show that
        // the order of lines does not matter.
        const std::pair<int, const char*> unitsBack[] = {{0, "a"}, {1, "c"}, {0, "a"}, {0, "a"}};
        for (const auto& [line, product] : unitsBack) {
            std::vector<double> quantities{0, 0};
            quantities[line] = 1;
            const std::optional<salereturn::Refund> refund =
                salereturn::refundFor(sale, returned, quantities);
            QVERIFY(refund);
            refunded += refund->total;
            // Each refund depends on what is already back. Without this step each apple would be
            // refunded as the first one, 999.67 rounded to 1000, and the sum would be 3007 instead
            // of 3006.
            returned[product] += 1;
        }
        QCOMPARE(refunded, 3006.0);
        // With every unit back, one more apple must be refused.
        QVERIFY(!salereturn::refundFor(sale, returned, {1, 0}));
    }

    void refundTenders_data() {
        QTest::addColumn<bool>("original");
        QTest::addColumn<double>("refund");
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<std::vector<double>>("amounts");
        // The exact shares are 867 x 2000 / 6500 = 266.77 in cash and 600.23 by card. Whole parts
        // give 266 + 600 = 866, and the missing unit goes to cash, whose remainder is larger.
        QTest::newRow("split in proportion, odd unit to the larger remainder")
            << true << 867.0 << QStringList{"cash", "card"} << std::vector<double>{267, 600};
        QTest::newRow("whole sale back to each tender")
            << true << 6500.0 << QStringList{"cash", "card"} << std::vector<double>{2000, 4500};
        // With `original` false the card's share is paid in cash too, as one tender of the full
        // refund.
        QTest::newRow("cash instead")
            << false << 867.0 << QStringList{"cash"} << std::vector<double>{867};
        // The shares are 0.31 in cash and 0.69 by card, so the single unit goes to the card. The
        // cash tender, left with 0, is dropped from the list.
        QTest::newRow("a unit refunds to one tender")
            << true << 1.0 << QStringList{"card"} << std::vector<double>{1};
    }
    void refundTenders() {
        QFETCH(bool, original);
        QFETCH(double, refund);
        QFETCH(QStringList, methods);
        QFETCH(std::vector<double>, amounts);
        const std::vector<salereturn::Tender> tenders =
            salereturn::refundTenders(splitTenderSale(), refund, original);
        QStringList gotMethods;
        std::vector<double> gotAmounts;
        for (const salereturn::Tender& tender : tenders) {
            gotMethods << tender.method;
            gotAmounts.push_back(tender.amount);
        }
        // Compared in order: the refund's tenders follow the order of the sale's payments.
        QCOMPARE(gotMethods, methods);
        QCOMPARE(gotAmounts, amounts);
    }

    // A payload without tenders was one cash tender of the whole total.
    void saleWithoutPaymentsWasCash() {
        const salereturn::Sale sale = salereturn::saleFromPayload(
            Json::parse(R"({"external_id":"s","discount":0})"), {{"a", "Apples", 2, 1000, 0}});
        QCOMPARE(sale.payments.size(), size_t(1));
        QCOMPARE(sale.payments.front().method, QStringLiteral("cash"));
        QCOMPARE(sale.payments.front().amount, 2000.0);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestReturnArithmetic)
#include "tst_return_arithmetic.moc"
