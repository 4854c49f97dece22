// The counter's arithmetic as tables: what tenders settle (cover, change, refusals) and what
// discounts take off (amounts, percentages, the money rule at .5, limits, the total's floor).
#include "features/pos/sale_figures.h"
#include "features/pos/tenders.h"
#include "test_program.h"

#include <QTest>

using tenders::Tender;
// Rows of inputs and expected figures are run through the two pure calculations of a sale,
// tenders::settle for what is paid and salefigures::of for what is charged. Small helpers build
// the tenders and discounts, so a row reads like the case it describes. A refusal is treated
// differently on the two sides: a refused settlement has no further figures compared, while
// refused discounts must still leave usable line and total figures. The metatypes are what allow
// these types to be columns of a test table.
Q_DECLARE_METATYPE(std::vector<Tender>)
Q_DECLARE_METATYPE(std::vector<salefigures::LineInput>)
Q_DECLARE_METATYPE(Discount)

namespace {

Tender cashOf(double amount) {
    return {QString::fromLatin1(tenders::cash), amount, {}};
}
Tender cardOf(double amount, const QString& reference = {}) {
    return {QString::fromLatin1(tenders::card), amount, reference};
}
Tender mobileOf(double amount, const QString& reference = {}) {
    return {QString::fromLatin1(tenders::mobileMoney), amount, reference};
}
// The value is money off the whole line or sale, not off each unit.
Discount amountOff(double value) {
    return {Discount::Kind::Amount, value};
}
// The value is in percent, so 10 means a tenth and 100 takes everything off.
Discount percentOff(double value) {
    return {Discount::Kind::Percent, value};
}

} // namespace

class TestCheckoutArithmetic : public QObject {
    Q_OBJECT

private slots:
    // In rows marked refused, the values for remaining, change, method and parts only fill their
    // columns; settle() returns before comparing them.
    void settle_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<std::vector<Tender>>("given");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<double>("change");
        QTest::addColumn<QString>("method");
        // The parts each tender pays, in the order typed.
        QTest::addColumn<QList<double>>("parts");

        QTest::newRow("cash, exact") << 5000.0 << std::vector{cashOf(5000)} << true << false << 0.0
                                     << 0.0 << "cash" << QList<double>{5000};
        // The payment is recorded as the 4300 that was due, not the 5000 handed over; the
        // difference of 700 is the change.
        QTest::newRow("cash over, change") << 4300.0 << std::vector{cashOf(5000)} << true << false
                                           << 0.0 << 700.0 << "cash" << QList<double>{4300};
        QTest::newRow("cash short") << 4300.0 << std::vector{cashOf(4000)} << false << false
                                    << 300.0 << 0.0 << "cash" << QList<double>{4000};
        QTest::newRow("card, exact") << 4300.0 << std::vector{cardOf(4300)} << true << false << 0.0
                                     << 0.0 << "card" << QList<double>{4300};
        // Only cash can exceed what is due, because only cash gives change.
        QTest::newRow("card above the total refused")
            << 4300.0 << std::vector{cardOf(5000)} << false << true << 0.0 << 0.0 << "cash"
            << QList<double>{};
        // Each tender fits the total alone, but together they make 5000 against 4300, so the check
        // is on their sum.
        QTest::newRow("card and mobile above the total refused")
            << 4300.0 << std::vector{cardOf(3000), mobileOf(2000)} << false << true << 0.0 << 0.0
            << "cash" << QList<double>{};
        // Card and mobile money cover 7500, which leaves 2500 for the cash. Of the 5000 given,
        // 2500 is therefore payment and 2500 is change.
        QTest::newRow("three tenders, cash gives change")
            << 10000.0 << std::vector{cardOf(3000), mobileOf(4500), cashOf(5000)} << true << false
            << 0.0 << 2500.0 << "split" << QList<double>{3000, 4500, 2500};
        // The method is already "split" while 2000 is still open, so it depends on the tenders
        // given and not on the sale being covered.
        QTest::newRow("card and cash, short")
            << 10000.0 << std::vector{cardOf(3000), cashOf(5000)} << false << false << 2000.0 << 0.0
            << "split" << QList<double>{3000, 5000};
        // The zero cash tender yields no payment, so the method is that of the one tender left and
        // not "split".
        QTest::newRow("tender of nothing left out")
            << 3000.0 << std::vector{cashOf(0), mobileOf(3000)} << true << false << 0.0 << 0.0
            << "mobile_money" << QList<double>{3000};
        // 1000.5 is rounded to 1001 before it is compared with the total; unrounded it would leave
        // 0.5 open.
        QTest::newRow("amounts in the money rule, .5 up")
            << 1001.0 << std::vector{cardOf(1000.5)} << true << false << 0.0 << 0.0 << "card"
            << QList<double>{1001};
        QTest::newRow("negative tender refused") << 1000.0 << std::vector{cashOf(-1)} << false
                                                 << true << 0.0 << 0.0 << "cash" << QList<double>{};
        // A sale of nothing is complete at once, yet still yields one cash payment of 0, so the
        // list of payments is not empty.
        QTest::newRow("sale of nothing, no tender") << 0.0 << std::vector<Tender>{} << true << false
                                                    << 0.0 << 0.0 << "cash" << QList<double>{0};
    }
    void settle() {
        QFETCH(double, total);
        QFETCH(std::vector<Tender>, given);
        QFETCH(bool, complete);
        QFETCH(bool, refused);
        QFETCH(double, remaining);
        QFETCH(double, change);
        QFETCH(QString, method);
        QFETCH(QList<double>, parts);

        const tenders::Settlement s = tenders::settle(total, given);
        QCOMPARE(s.complete, complete);
        QCOMPARE(!s.refusal.isEmpty(), refused);
        // Completeness and the refusal itself have been checked by now; the remaining figures mean
        // nothing for a refused settlement.
        if (refused) {
            return;
        }
        QCOMPARE(s.remaining, remaining);
        QCOMPARE(s.change, change);
        QCOMPARE(s.paymentMethod(), method);
        QList<double> paid;
        double sum = 0;
        for (const tenders::Payment& p : s.payments) {
            paid << p.amount;
            sum += p.amount;
        }
        QCOMPARE(paid, parts);
        // A short payment cannot add up to the total, so the sum is checked for complete sales
        // only. Change must already be taken out of the parts for it to match.
        if (complete) {
            QCOMPARE(sum, total); // to the cent: every part is a whole amount
        }
    }

    void referencesKeptTrimmed() {
        const auto s = tenders::settle(2000, {mobileOf(2000, QStringLiteral("  MP2412ABC "))});
        QCOMPARE(s.payments.front().reference, QStringLiteral("MP2412ABC"));
    }

    void figures_data() {
        QTest::addColumn<std::vector<salefigures::LineInput>>("lines");
        QTest::addColumn<Discount>("saleDiscount");
        QTest::addColumn<QList<double>>("lineDiscounts");
        QTest::addColumn<double>("saleOff");
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("refused");

        using L = salefigures::LineInput;
        QTest::newRow("no discount") << std::vector{L{2, 1500, {}}, L{1, 700, {}}} << Discount{}
                                     << QList<double>{0, 0} << 0.0 << 3700.0 << false;
        // The 500 comes off the line once: 2 x 1500 - 500 = 2500.
        QTest::newRow("line amount") << std::vector{L{2, 1500, amountOff(500)}} << Discount{}
                                     << QList<double>{500} << 0.0 << 2500.0 << false;
        // 10 % of 105 is 10.5, which becomes 11 and leaves 94.
        QTest::newRow("line percent, .5 rounds away from zero")
            << std::vector{L{1, 105, percentOff(10)}} << Discount{} << QList<double>{11} << 0.0
            << 94.0 << false;
        // 2.5 % of 1005 is 25.125, which becomes 25 and leaves 980.
        QTest::newRow("line percent, .25 rounds down")
            << std::vector{L{1, 1005, percentOff(2.5)}} << Discount{} << QList<double>{25} << 0.0
            << 980.0 << false;
        // The lines come to 900 + 15 = 915. A tenth of that is 91.5, rounded to 92, which leaves
        // 823; taken before the line discount, the percentage would be of 1015.
        QTest::newRow("sale percent of the subtotal after line discounts")
            << std::vector{L{1, 1000, amountOff(100)}, L{1, 15, {}}} << percentOff(10)
            << QList<double>{100, 0} << 92.0 << 823.0 << false;
        // The limit is inclusive: a discount may equal the subtotal, but not exceed it.
        QTest::newRow("sale amount equal to the subtotal: total 0")
            << std::vector{L{3, 1000, {}}} << amountOff(3000) << QList<double>{0} << 3000.0 << 0.0
            << false;
        QTest::newRow("whole line off at 100 %")
            << std::vector{L{2, 999, percentOff(100)}} << Discount{} << QList<double>{1998} << 0.0
            << 0.0 << false;
        // A refused discount counts as 0, and the total stays as if it had not been given.
        QTest::newRow("line discount above the line refused")
            << std::vector{L{1, 1000, amountOff(1001)}} << Discount{} << QList<double>{0} << 0.0
            << 1000.0 << true;
        QTest::newRow("percent above 100 refused")
            << std::vector{L{1, 1000, percentOff(101)}} << Discount{} << QList<double>{0} << 0.0
            << 1000.0 << true;
        // Refusing the sale discount does not undo the line's: 1000 - 500 leaves 500, and 501 is
        // more than that.
        QTest::newRow("sale discount above the subtotal refused")
            << std::vector{L{1, 1000, amountOff(500)}} << amountOff(501) << QList<double>{500}
            << 0.0 << 500.0 << true;
        QTest::newRow("negative discount refused")
            << std::vector{L{1, 1000, amountOff(-1)}} << Discount{} << QList<double>{0} << 0.0
            << 1000.0 << true;
        // Fractional prices: a sale discount rounded up past the subtotal's fraction floors at 0.
        QTest::newRow("total floored at 0") << std::vector{L{1, 0.6, {}}} << percentOff(100)
                                            << QList<double>{0} << 1.0 << 0.0 << false;
    }
    void figures() {
        QFETCH(std::vector<salefigures::LineInput>, lines);
        QFETCH(Discount, saleDiscount);
        QFETCH(QList<double>, lineDiscounts);
        QFETCH(double, saleOff);
        QFETCH(double, total);
        QFETCH(bool, refused);

        // The figures are compared for refused rows too, since the refusal must come with the
        // undiscounted values and not in place of them.
        const salefigures::Figures f = salefigures::of(lines, saleDiscount);
        QList<double> off;
        for (const salefigures::LineFigures& line : f.lines) {
            off << line.discount;
        }
        QCOMPARE(off, lineDiscounts);
        QCOMPARE(f.saleDiscount, saleOff);
        QCOMPARE(f.total, total);
        QCOMPARE(!f.refusal.isEmpty(), refused);
    }

    void limitWeighsTheDiscountAsGiven_data() {
        QTest::addColumn<Discount>("lineDiscount");
        QTest::addColumn<Discount>("saleDiscount");
        QTest::addColumn<bool>("within");

        // 10 % of 105 is 11 after rounding, yet still the 10 % the cashier may give.
        QTest::newRow("10 % at a 10 % limit") << percentOff(10) << Discount{} << true;
        QTest::newRow("10.5 of 105 as an amount") << amountOff(10.5) << Discount{} << true;
        // 11 of 105 is about 10.48 %, over the limit, although 10 % rounds to the same 11. The
        // check therefore has to use the discount before rounding.
        QTest::newRow("11 of 105 as an amount") << amountOff(11) << Discount{} << false;
        // Each of the two is below 10 % alone; the limit applies to what they take off together.
        QTest::newRow("line and sale together over") << percentOff(6) << percentOff(5) << false;
        QTest::newRow("line and sale together within") << percentOff(5) << percentOff(5) << true;
    }
    void limitWeighsTheDiscountAsGiven() {
        QFETCH(Discount, lineDiscount);
        QFETCH(Discount, saleDiscount);
        QFETCH(bool, within);
        const auto f = salefigures::of({{1, 105, lineDiscount}}, saleDiscount);
        // A discount of exactly the limit still counts as within it, as the first two rows
        // require.
        QCOMPARE(salefigures::withinLimit(f.discountPercent(), 10), within);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestCheckoutArithmetic)
#include "tst_checkout_arithmetic.moc"
