// Tenders and discounts at the counter: the payload as text, and sales carried to the real
// stand-in server: a split, discounted sale listed once with its tenders and stock moved once;
// tenders that do not add up refused with the server's reason; discounts beyond the cashier's
// limit approved (or not) by an administrator's credentials checked by the server.
#include "features/pos/pos_page_state.h"
#include "features/pos/sale_payload.h"
#include "json_qtest.h"
#include "sync_fixture.h"
#include "test_program.h"

#include <QSet>
#include <QUrlQuery>
#include <cmath>

using Json = nlohmann::ordered_json;

namespace {

// Collects the ids of the sales the server lists now. Taken before a sale, the set lets a test
// pick out the new one, since the server may already list others.
QSet<qint64> saleIds(ApiClient& api) {
    QSet<qint64> ids;
    for (const Json& sale : getJson(api, "/sales")) {
        ids << sale["id"].get<qint64>();
    }
    return ids;
}

// A constant moment, so payload texts can be compared whole; in UTC it is
// 2026-06-19T13:00:00.125Z, and the milliseconds must survive formatting.
std::chrono::system_clock::time_point fixedTime() {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1781874000125));
}

// The Sell area's state on the fixture's services, signed in and pulled, products loaded.
struct Counter {
    // The state keeps pointers to the fixture's services, so the fixture must outlive the Counter;
    // declare it first. Sign-in and pull run to their end before load(), which lists the products.
    explicit Counter(SyncFixture& f, const char* user = "cashier",
                     const char* password = "cashier123") {
        runTask(f.api.login(user, password));
        runTask(f.sync.sync());
        state.setApi(&f.api);
        state.setDatabase(&f.database);
        state.setSync(&f.sync);
        runTask(state.load());
    }
    // The listed products with room for `units` units, at most `count` of them.
    std::vector<ProductRow> stocked(double units, std::size_t count) {
        // May return fewer than `count` rows, or none, so callers check the size before indexing.
        std::vector<ProductRow> rows;
        for (const ProductRow& row : state.products()->rows()) {
            // The price floor keeps the split sale large enough for its fixed tenders. At the
            // lowest prices, two units and one unit make 3000; less 100 on the line and 100 on the
            // sale leaves 2800, so 800 is still due after 2000 by card and mobile money.
            if (row.stockQuantity >= units && row.sellingPrice >= 1000 && rows.size() < count) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    PosPageState state;
};

} // namespace

// Tests that talk to a server build their own, in a fixed order: the server starts first because
// the fixture takes its address, then the Counter signs in through the fixture. Destruction runs
// the other way round.
class TestPosPayments : public QObject {
    Q_OBJECT

private slots:
    void payloadAsText() {
        salepayload::Sale sale;
        sale.saleId = "s-1";
        sale.receiptNumber = "K7QM2-000042";
        sale.lines = {{"p-1", 2, 1500, 300}, {"p-2", 1, 700, 0}};
        sale.discount = 90;
        // Card and mobile money cover 3000 of the 3510 due, so cash counts for only 510 of the
        // 1000 handed over. The payload lists 510 as the cash payment and keeps 1000 as
        // cash_received.
        sale.settlement = tenders::settle(
            3510, {{"card", 2000, "C-77"}, {"mobile_money", 1000, ""}, {"cash", 1000, ""}});
        sale.discountGivenBy = "cashier";
        sale.discountApprovedBy = "admin";
        sale.createdAt = fixedTime();
        // Compares the dumped text, so key order and number format count too. The second line has
        // no discount and its "discount" key is left out, while an empty payment reference is
        // still written.
        QCOMPARE(
            QString::fromStdString(salepayload::payload(sale).dump()),
            QStringLiteral(
                R"({"external_id":"s-1","items":[{"product_id":"p-1","quantity":2.0,"unit_price":1500.0,"discount":300.0},)"
                R"({"product_id":"p-2","quantity":1.0,"unit_price":700.0}],"discount":90.0,"payment_method":"split",)"
                R"("client_created_at":"2026-06-19T13:00:00.125Z","receipt_number":"K7QM2-000042",)"
                R"("payments":[{"method":"card","amount":2000.0,"reference":"C-77"},)"
                R"({"method":"mobile_money","amount":1000.0,"reference":""},)"
                R"({"method":"cash","amount":510.0,"reference":""}],"cash_received":1000.0,)"
                R"("discount_given_by":"cashier","discount_approved_by":"admin"})"));

        // One card tender, no discount: its method, the payments, no names.
        salepayload::Sale card = sale;
        card.lines = {{"p-2", 1, 700, 0}};
        card.discount = 0;
        card.settlement = tenders::settle(700, {{"card", 700, ""}});
        const Json cardJson = salepayload::payload(card);
        QCOMPARE(cardJson["payment_method"], "card");
        // Compared as text because JSON numbers 0 and 0.0 are equal: without a discount the sale
        // writes the integer 0, while cash_received stays a floating 0.0.
        QCOMPARE(cardJson["discount"].dump(), std::string("0"));
        QCOMPARE(cardJson["cash_received"].dump(), std::string("0.0"));
        // The copied sale still holds both names; a zero discount is what keeps the giver's out of
        // the payload.
        QVERIFY(!cardJson.contains("discount_given_by"));

        // All cash without a discount: the cash checkout's payload, key for key.
        salepayload::Sale cash = card;
        cash.settlement = tenders::settle(700, {{"cash", 1000, ""}});
        // Both builders must give identical text, so a change to the keys, their order or the
        // number format in one has to be made in the other.
        QCOMPARE(salepayload::payload(cash).dump(),
                 cashsale::payload("s-1", "K7QM2-000042", {{"p-2", 1, 700}}, fixedTime()).dump());
    }

    void splitDiscountedSaleReachesTheServerOnce() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        Counter counter(f);
        PosPageState& state = counter.state;
        const std::vector<ProductRow> sold = counter.stocked(2, 2);
        QCOMPARE(sold.size(), size_t(2));
        // Read before the checkout, so that only this test's sale counts as fresh later on.
        const QSet<qint64> before = saleIds(f.api);

        QVERIFY(state.addToCart(sold[0].id));
        QVERIFY(state.addToCart(sold[0].id));
        QVERIFY(state.addToCart(sold[1].id));
        // 5 % off the first line and 100 off the sale: within the cashier's 10 %.
        QVERIFY(runTask(
            state.discounts()->giveAsync(sold[0].id, {Discount::Kind::Percent, 5}, {}, {})));
        // An empty product id puts the discount on the whole sale instead of a line. Approver and
        // password stay empty, as no approval is expected here.
        QVERIFY(runTask(state.discounts()->giveAsync({}, {Discount::Kind::Amount, 100}, {}, {})));
        const double gross = 2 * sold[0].sellingPrice + sold[1].sellingPrice;
        // The line's discount is rounded by itself before it is taken off. At a price of 1255, 5 %
        // of 2510 is 125.5, which becomes 126.
        const double lineOff = std::round(2 * sold[0].sellingPrice * 5 / 100);
        QCOMPARE(state.total(), std::round(gross - lineOff - 100));
        const double total = state.total();

        // Card for 1000, mobile money for 1000, the rest in cash with change.
        PaymentState* payment = state.payment();
        payment->start();
        payment->setCardText("1000");
        payment->setCardReference("C-1");
        payment->setMobileText("1000");
        payment->setMobileReference("MP-9");
        // Without cash the tenders reach only 2000, below any total that stocked() allows, so
        // completing must still be blocked.
        QVERIFY(!payment->canComplete());
        // Hands over 500 more than the cash still due. With a total of 2800 that is 1300 in cash
        // against 800 due, hence the change of 500.
        payment->setCashText(QString::number(total - 2000 + 500));
        QVERIFY(payment->canComplete());
        QCOMPARE(payment->statusText(), QStringLiteral("Change UGX 500"));
        runTask(state.completeSaleAsync(payment->settlement()));
        // The checkout starts a synchronisation without waiting for it. The outbox and the server
        // are looked at only once it has ended.
        QTRY_VERIFY(!f.sync.isRunning());
        QVERIFY2(!f.sync.lastError(), qPrintable(f.sync.lastError().value_or(QString())));
        QVERIFY(f.outboxIds().empty());
        runTask(f.sync.sync()); // nothing sent twice

        std::vector<Json> fresh;
        for (const Json& sale : getJson(f.api, "/sales")) {
            if (!before.contains(sale["id"].get<qint64>())) {
                fresh.push_back(sale);
            }
        }
        QCOMPARE(fresh.size(), size_t(1));
        const Json& listed = fresh.front();
        QCOMPARE(listed["receipt_number"], state.lastReceiptNumber().toStdString());
        QCOMPARE(listed["total"].get<double>(), total);
        // Only the 100 off the whole sale appears here; the first line's 5 % shows in the total
        // instead.
        QCOMPARE(listed["discount"].get<double>(), 100.0);
        QCOMPARE(listed["payment_method"], "split");
        // std::to_string writes six decimals, such as 800.000000. Parsing the expected text first
        // makes the amounts compare as numbers, whatever their format.
        QCOMPARE(listed["payments"],
                 Json::parse(R"([{"method":"card","amount":1000.0,"reference":"C-1"},)"
                             R"({"method":"mobile_money","amount":1000.0,"reference":"MP-9"},)"
                             R"({"method":"cash","amount":)" +
                             std::to_string(total - 2000) + R"(,"reference":""}])"));
        // The cash handed over, total - 2000 + 500, and not the part that paid for the sale.
        QCOMPARE(listed["cash_received"].get<double>(), total - 1500);
        QCOMPARE(listed["change_due"].get<double>(), 500.0);
        QCOMPARE(listed["discount_given_by"], "cashier");
        QCOMPARE(listed["discount_approved_by"], nullptr);
        // Asked of the server after the second synchronisation, so a sale applied twice would show
        // as four units gone instead of two.
        QCOMPARE(getJson(f.api, "/products/" + sold[0].id)["stock_quantity"].get<double>(),
                 sold[0].stockQuantity - 2);
        QCOMPARE(getJson(f.api, "/products/" + sold[1].id)["stock_quantity"].get<double>(),
                 sold[1].stockQuantity - 1);
        // The cart starts afresh: no discount and nobody's name carried into the next sale.
        QVERIFY(!state.hasDiscount());
        QVERIFY(state.discounts()->givenBy().isEmpty());
    }

    void tendersThatDoNotAddUpAreRefusedWithTheReason() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        const Json product = f.signInAndPullFirstProduct();
        const double price = product["selling_price"].get<double>();
        salepayload::Sale sale;
        sale.saleId = "short-paid";
        sale.receiptNumber = "TEST1-000001";
        sale.lines = {{QString::fromStdString(product["id"].get<std::string>()), 1, price, 0}};
        // Paid by card for half the total: the till never makes it, the server refuses it.
        QVERIFY(price >= 2);
        // With a price of at least 2, half is at least 1 and still below the price: 1500 gives
        // 750, and 3 gives 1.
        const double half = std::floor(price / 2);
        // Settled against the half itself, so the settlement balances on its own. The shortfall
        // shows only when the payment is held against the line's full price.
        sale.settlement = tenders::settle(half, {{"card", half, ""}});
        sale.createdAt = fixedTime();
        // Puts the sale straight into the database, past the payment state and its canComplete()
        // check, so that the server is the one to judge it.
        runTask(f.database.transaction(salepayload::batch(sale)));
        runTask(f.sync.sync());
        // A refused sale stays in the outbox with the server's reason in lastError. The checks go
        // from row to reason to wording because each relies on the one before.
        const std::vector<OutboxRow> rows = runTask(f.database.outboxRows());
        QCOMPARE(rows.size(), size_t(1));
        QVERIFY(rows.front().lastError);
        QVERIFY2(rows.front().lastError->contains("the payments add up to"),
                 qPrintable(*rows.front().lastError));
    }

    // Each row is one run of the test below. An empty `error` matches any text there, so rows that
    // succeed do not check the message.
    void discountsBeyondTheLimitNeedAnAdministrator_data() {
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QString>("approver");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("approvedBy");

        QTest::newRow("cashier without approval")
            << "cashier"
            << ""
            << "" << false << false << "an administrator must approve"
            << "";
        QTest::newRow("administrator's credentials") << "cashier"
                                                     << "admin"
                                                     << "admin123" << false << true << ""
                                                     << "admin";
        QTest::newRow("wrong password") << "cashier"
                                        << "admin"
                                        << "nope" << false << false << "wrong user name or password"
                                        << "";
        QTest::newRow("a cashier cannot approve")
            << "cashier"
            << "cashier"
            << "cashier123" << false << false << "only an administrator"
            << "";
        // The credentials are right, but only the server can check them, so the discount is
        // refused while it is down.
        QTest::newRow("cashier offline") << "cashier"
                                         << "admin"
                                         << "admin123" << true << false << "out of reach"
                                         << "";
        // A signed-in administrator needs no second person and no server: the approver is left
        // empty, and the sale names the administrator as both giver and approver.
        QTest::newRow("administrator signed in, offline") << "admin"
                                                          << ""
                                                          << "" << true << true << ""
                                                          << "admin";
    }
    void discountsBeyondTheLimitNeedAnAdministrator() {
        QFETCH(QString, signedIn);
        QFETCH(QString, approver);
        QFETCH(QString, password);
        QFETCH(bool, offline);
        QFETCH(bool, given);
        QFETCH(QString, error);
        QFETCH(QString, approvedBy);

        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        const QString signInPassword = signedIn == "admin" ? "admin123" : "cashier123";
        // qPrintable() points into a temporary that lasts until this statement ends. That is long
        // enough because the constructor waits for the login to finish.
        Counter counter(f, qPrintable(signedIn), qPrintable(signInPassword));
        PosPageState& state = counter.state;
        const std::vector<ProductRow> sold = counter.stocked(1, 1);
        QCOMPARE(sold.size(), size_t(1));
        QVERIFY(state.addToCart(sold[0].id));
        // Stopped only after sign-in, pull and load, which need the server; from here on the till
        // works with what it already holds.
        if (offline) {
            server.stop();
        }
        // 20 % off the sale, beyond the 10 % limit.
        const bool result = runTask(
            state.discounts()->giveAsync({}, {Discount::Kind::Percent, 20}, approver, password));
        QCOMPARE(result, given);
        // A refusal must leave the sale without any discount, not with one reduced to the limit.
        QCOMPARE(state.hasDiscount(), given);
        QVERIFY2(state.discounts()->error().contains(error),
                 qPrintable(state.discounts()->error()));
        QCOMPARE(state.discounts()->needsApproval(), !given);
        if (!given) {
            return;
        }
        // Only rows whose discount was given get this far; the checkout shows that both names
        // travel with the queued sale.
        runTask(state.checkoutAsync());
        // Read without first waiting for the synchronisation to end, since a delivered sale leaves
        // the outbox.
        const std::vector<OutboxRow> rows = runTask(f.database.outboxRows());
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows.front().payload["discount_given_by"], signedIn.toStdString());
        QCOMPARE(rows.front().payload["discount_approved_by"], approvedBy.toStdString());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included after it.
OSTREL_TEST_GUILESS_MAIN(TestPosPayments)
#include "tst_pos_payments.moc"
