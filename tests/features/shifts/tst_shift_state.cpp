// The till's shift on a real database file: opening with a float, pay-ins and pay-outs, the X
// report from the journals, the close that keeps the Z report and queues it, one open shift at a
// time, and selling refused without one when the shop works in shifts.
#include "../pos/pos_fixture.h"
#include "json_qtest.h"
#include "kit/snack_bar.h"
#include "shift_fixture.h"
#include "test_program.h"

#include <QtTest>

using Json = nlohmann::ordered_json;
using MovementKind = shifts::CashMovement::Kind;

// Runs ShiftState's coroutines to their end with runTask, then checks both what the page object
// reports and what the SQLite tables hold. An action answers with an empty QString when it went
// through and with the refusal message otherwise, so a comparison with QString() means success.
// Sales and returns go straight into the journals through the fixture, and the X report has to
// find them there. The last test goes through the sell page instead, where checkout depends on a
// stored setting and an open shift. Databases are made anew for each run, but SnackBar::instance()
// is shared between tests.
class TestShiftState : public QObject {
    Q_OBJECT

private slots:
    void wholeShift() {
        ShiftFixture f;
        // The fixture's constructor has already run reloadAsync, so the state is loaded before the
        // first action.
        QVERIFY(f.state.loaded() && !f.state.isOpen());
        // Before the shift: not counted.
        f.journal("s0", "sale", 99000, {{"payment_method", "cash"}},
                  ShiftFixture::Clock::now() - std::chrono::hours(1));
        // Both early rows are an hour old. A report that ignored the opening time would count
        // three sales and two openings below, with 99,000 too much cash.
        f.noSaleOpening(ShiftFixture::Clock::now() - std::chrono::hours(1));

        // Spaces around the amount are accepted, but a grouped "50,000" is refused (see
        // refusedInput), although the float is shown grouped.
        QCOMPARE(runTask(f.state.openShiftAsync(QStringLiteral(" 50000 "))), QString());
        QVERIFY(f.state.isOpen());
        QCOMPARE(f.state.floatText(), QStringLiteral("UGX 50,000"));
        QCOMPARE(runTask(f.state.recordMovementAsync(MovementKind::PayIn, "5000",
                                                     "Change from the bank")),
                 QString());
        QCOMPARE(runTask(f.state.recordMovementAsync(MovementKind::PayOut, "2000", "Cleaner")),
                 QString());
        QCOMPARE(f.state.movements().size(), 2);
        // Movements keep the order they were recorded in, and kind is the text for display, not
        // the enum.
        QCOMPARE(f.state.movements()[1].kind, QStringLiteral("Pay-out"));
        QCOMPARE(f.state.movements()[1].reason, QStringLiteral("Cleaner"));

        // There is no payments list here, so the whole total of 12,000 counts as cash.
        f.journal("s1", "sale", 12000, {{"payment_method", "cash"}});
        // Only the cash part of a split sale reaches the drawer: 10,000 of the 30,000. Cash sales
        // are then 12,000 + 10,000 = 22,000.
        f.journal("s2", "sale", 30000,
                  {{"payment_method", "split"},
                   {"payments",
                    {{{"method", "cash"}, {"amount", 10000}, {"reference", ""}},
                     {{"method", "card"}, {"amount", 20000}, {"reference", "A1"}}}}});
        // The journal total is negative while the payload amounts are positive; the refund must
        // lower the cash by 2,000 exactly once.
        f.journal("r1", "return", -2000,
                  {{"refund_total", 2000},
                   {"payments", {{{"method", "cash"}, {"amount", 2000}, {"reference", ""}}}}});
        f.noSaleOpening();

        QCOMPARE(runTask(f.state.takeXReportAsync()), QString());
        QVERIFY(f.state.hasReport() && !f.state.report()->final);
        // The checks through x all come before the close, after which report() gives the final
        // report.
        const shifts::ShiftFigures& x = f.state.report()->figures;
        QCOMPARE(x.saleCount, 2);
        QCOMPARE(x.returnCount, 1);
        QCOMPARE(x.noSaleOpenings, 1);
        // Float 50,000, plus cash sales 22,000, less refund 2,000, plus pay-in 5,000, less pay-out
        // 2,000, makes 73,000.
        QCOMPARE(x.expectedCash, 50000.0 + 22000 - 2000 + 5000 - 2000);
        // An X report has no count yet; the counted cash comes with the close.
        QVERIFY(!x.countedCash);
        QCOMPARE(f.state.expectedCashText(), QStringLiteral("UGX 73,000"));
        QVERIFY(!f.state.reportPicture()->image().isNull());

        QCOMPARE(runTask(f.state.closeShiftAsync("72500")), QString());
        QVERIFY(!f.state.isOpen());
        QVERIFY(f.state.report()->final);
        // Difference is counted less expected: 72,500 - 73,000 = -500, so a negative figure means
        // the drawer is short.
        QCOMPARE(*f.state.report()->figures.difference, -500.0);
        // The Z report is kept on the shift, and one operation carries it to the server.
        const auto shiftsRows =
            f.query("SELECT id, closed_at, counted_cash, report_json FROM shifts");
        QCOMPARE(shiftsRows.size(), std::size_t(1));
        QVERIFY(shiftsRows[0]["closed_at"].is_string());
        QCOMPARE(shiftsRows[0]["counted_cash"].get<double>(), 72500.0);
        const Json kept = Json::parse(shiftsRows[0]["report_json"].get<std::string>());
        QCOMPARE(kept["expected_cash"].get<double>(), 73000.0);
        QCOMPARE(kept["no_sale_count"].get<int>(), 1);
        // A single row also shows that the opening, the movements and the X report queued nothing
        // themselves.
        const auto outbox = runTask(f.database.outboxRows());
        QCOMPARE(outbox.size(), std::size_t(1));
        QCOMPARE(outbox[0].operationType, QStringLiteral("shift.close"));
        // The shift's own id serves as the operation id, so pushing the same close again carries
        // the same id.
        QCOMPARE(outbox[0].operationId.toStdString(), shiftsRows[0]["id"].get<std::string>());
        const Json& payload = outbox[0].payload;
        QCOMPARE(payload["external_id"], shiftsRows[0]["id"]);
        QCOMPARE(payload["counted_cash"].get<double>(), 72500.0);
        QCOMPARE(payload["difference"].get<double>(), -500.0);
        QCOMPARE(payload["movements"].size(), std::size_t(2));
        QCOMPARE(payload["movements"][0]["reason"], "Change from the bank");

        // The next shift starts from nothing.
        QCOMPARE(runTask(f.state.openShiftAsync("0")), QString());
        // The rows s1, s2 and r1 are still in the journal; they drop out because they were made
        // before this opening.
        QCOMPARE(runTask(f.state.takeXReportAsync()), QString());
        QCOMPARE(f.state.report()->figures.saleCount, 0);
        QCOMPARE(f.state.report()->figures.expectedCash, 0.0);
    }

    // What the page refuses, with the message it shows; nothing is written.
    void refusedInput_data() {
        // The action picks the call made in refusedInput: "open", "close", "in" or "out".
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("error");
        QTest::newRow("float not a number") << "open"
                                            << "50,000"
                                            << "" << ShiftState::amountError;
        QTest::newRow("negative float") << "open"
                                        << "-1"
                                        << "" << ShiftState::amountError;
        // As typed, 0.4 is above zero and still counts as nothing, so comparing the raw number
        // with 0 would not be enough.
        QTest::newRow("pay-in of nothing") << "in"
                                           << "0.4"
                                           << "Bank" << ShiftState::positiveAmountError;
        QTest::newRow("pay-out not a number") << "out"
                                              << "ten"
                                              << "Bank" << ShiftState::positiveAmountError;
        // The amount is valid here, so the refusal can only come from the reason, which is blank
        // once its spaces are ignored.
        QTest::newRow("pay-out without reason") << "out"
                                                << "500"
                                                << "  " << ShiftState::reasonError;
        // An empty count is refused, not taken as a drawer holding zero.
        QTest::newRow("count not a number") << "close"
                                            << ""
                                            << "" << ShiftState::amountError;
    }
    void refusedInput() {
        QFETCH(QString, action);
        QFETCH(QString, amount);
        QFETCH(QString, reason);
        QFETCH(QString, error);
        ShiftFixture f;
        // Movements and closes need an open shift, or they would be refused for lacking one before
        // the input mattered. The "open" rows must start without one for the same reason.
        if (action != QLatin1String("open")) {
            QCOMPARE(runTask(f.state.openShiftAsync("100")), QString());
        }
        QString shown;
        if (action == QLatin1String("open")) {
            shown = runTask(f.state.openShiftAsync(amount));
        } else if (action == QLatin1String("close")) {
            shown = runTask(f.state.closeShiftAsync(amount));
        } else {
            shown = runTask(f.state.recordMovementAsync(
                action == QLatin1String("in") ? MovementKind::PayIn : MovementKind::PayOut, amount,
                reason));
        }
        QCOMPARE(shown, error);
        // The message is returned to the caller and also shown in the snack bar; both must agree.
        QCOMPARE(SnackBar::instance()->text(), error);
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM shift_cash_movements").front()["n"], 0);
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 0);
        // The one row is the shift opened above as preparation; a refused opening must leave none.
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM shifts").front()["n"],
                 action == QLatin1String("open") ? 0 : 1);
    }

    // The shift belongs to the till: a page made anew (after a sign-out and in) finds it open,
    // and a second shift cannot open beside it, even from a page that had not seen the first.
    void oneOpenShiftSurvivesSignOut() {
        ShiftFixture f;
        ShiftState stale;
        stale.setDatabase(&f.database);
        // This page loads before the shift is opened, so its own memory says none is open. The
        // refusal below therefore has to come from the database.
        runTask(stale.reloadAsync());
        QCOMPARE(runTask(f.state.openShiftAsync("1000")), QString());
        QCOMPARE(runTask(stale.openShiftAsync("2000")), QString(ShiftState::alreadyOpenError));
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM shifts").front()["n"], 1);

        ShiftState afterSignIn;
        afterSignIn.setDatabase(&f.database);
        runTask(afterSignIn.reloadAsync());
        QVERIFY(afterSignIn.isOpen());
        QCOMPARE(afterSignIn.floatText(), QStringLiteral("UGX 1,000"));
        QCOMPARE(runTask(afterSignIn.closeShiftAsync("1000")), QString());
        // The close on one page is no second close on the other.
        QCOMPARE(runTask(f.state.closeShiftAsync("1000")), QString(ShiftState::noShiftError));
    }

    // Shifts on: the counter sells only while one is open, and a refused checkout keeps the cart.
    void sellingNeedsAnOpenShift() {
        PosFixture pos{PosFixture::product("a", "Apple", 1000, 10)};
        QCOMPARE(pos.tap("a"), 1);
        // Writes the setting straight to the database, without the administrator check that
        // setShiftsRequiredAsync makes. The sell page already exists, so checkout must heed a
        // setting changed after it was made.
        runTask(shifts::setShiftsRequired(pos.database, true));
        // The snack bar outlives each test, so old text is cleared to be sure the message below
        // comes from this checkout.
        SnackBar::instance()->dismiss();
        runTask(pos.state.checkoutAsync());
        QCOMPARE(SnackBar::instance()->text(), QString(PosPageState::openShiftMessage));
        QCOMPARE(pos.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 0);
        QCOMPARE(pos.state.cartLines()->rowCount(), 1);

        ShiftState shift;
        // The shift page and the sell page share only the database here; nothing tells the sell
        // page directly that a shift was opened.
        shift.setDatabase(&pos.database);
        runTask(shift.reloadAsync());
        QVERIFY(shift.shiftsRequired());
        QCOMPARE(runTask(shift.openShiftAsync("0")), QString());
        // No product is tapped again: this sale is made from the cart that the refused checkout
        // kept.
        runTask(pos.state.checkoutAsync());
        QCOMPARE(SnackBar::instance()->text(), QString(PosPageState::savedMessage));
        QCOMPARE(pos.query("SELECT COUNT(*) AS n FROM outbox WHERE operation_type = 'sale.create'")
                     .front()["n"],
                 1);
    }
};

OSTREL_TEST_MAIN(TestShiftState)
#include "tst_shift_state.moc"
