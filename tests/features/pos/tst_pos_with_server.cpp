// A cash sale carried to the real stand-in server: made while the server is down, it waits in
// the outbox; once the server is back one synchronisation delivers it, exactly once, under the
// receipt number the till gave it.
#include "features/pos/pos_page_state.h"
#include "json_qtest.h"
#include "sync_fixture.h"
#include "test_program.h"

#include <QSet>
#include <QUrlQuery>

using Json = nlohmann::ordered_json;

class TestPosWithServer : public QObject {
    Q_OBJECT

private slots:
    void saleMadeOfflineReachesTheServerOnce() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        runTask(f.api.login("cashier", "cashier123"));
        runTask(f.sync.sync());
        QVERIFY(!f.sync.lastError());
        // The demo shop's history: the newest sales the server lists.
        QSet<qint64> salesBefore;
        for (const Json& sale : getJson(f.api, "/sales")) {
            salesBefore << sale["id"].get<qint64>();
        }

        PosPageState state;
        state.setDatabase(&f.database);
        state.setSync(&f.sync);
        runTask(state.load());
        QVERIFY(state.products()->count() > 0);
        // The first listed product with room for two units.
        const ProductRow* sold = nullptr;
        const std::vector<ProductRow> listed = state.products()->rows(); // a copy
        for (const ProductRow& row : listed) {
            if (row.stockQuantity >= 2) {
                sold = &row;
                break;
            }
        }
        QVERIFY(sold);
        const QString id = sold->id;
        const double stock = sold->stockQuantity;
        const double price = sold->sellingPrice;
        const Json serverBefore = getJson(f.api, "/products/" + id);
        QCOMPARE(serverBefore["stock_quantity"].get<double>(), stock);

        server.stop();
        QVERIFY(state.addToCart(id));
        QVERIFY(state.addToCart(id));
        runTask(state.checkoutAsync());
        QVERIFY(f.sync.isRunning()); // started by the checkout, not awaited
        QTRY_VERIFY(!f.sync.isRunning());
        QVERIFY(f.sync.lastError());
        QCOMPARE(f.outboxIds().size(), size_t(1));
        QCOMPARE(state.products()->at(state.products()->indexOfId(id)).stockQuantity, stock - 2);
        // The number the receipt printed before any connection: the one the sale carries.
        const QString receiptNumber = state.lastReceiptNumber();
        QVERIFY(!receiptNumber.isEmpty());
        QCOMPARE(runTask(f.database.outboxRows()).front().payload["receipt_number"],
                 receiptNumber.toStdString());

        // The server back (on a new port): a client for it, on the same database.
        QVERIFY(server.start());
        ApiClient api(f.env.tokens, f.env.preferences, server.config());
        runTask(api.login("cashier", "cashier123"));
        SyncService sync(api, f.database, [] { return std::make_unique<Connectivity>(); });
        runTask(sync.sync());
        QVERIFY2(!sync.lastError(), qPrintable(sync.lastError().value_or(QString())));
        QVERIFY(f.outboxIds().empty());
        runTask(sync.sync()); // nothing left to send a second time

        std::vector<Json> newSales;
        for (const Json& sale : getJson(api, "/sales")) {
            if (!salesBefore.contains(sale["id"].get<qint64>())) {
                newSales.push_back(sale);
            }
        }
        QCOMPARE(newSales.size(), size_t(1));
        QCOMPARE(newSales.front()["payment_method"], "cash");
        QCOMPARE(newSales.front()["total"].get<double>(), 2 * price);
        QCOMPARE(newSales.front()["line_count"].get<int>(), 1);
        QCOMPARE(newSales.front()["item_count"].get<double>(), 2.0);
        // The server's recent sales (the dashboard's recent receipts) show the till's number.
        QCOMPARE(newSales.front()["receipt_number"], receiptNumber.toStdString());
        QCOMPARE(getJson(api, "/products/" + id)["stock_quantity"].get<double>(), stock - 2);
        // The pull brought the server's row back: the same stock.
        runTask(state.load());
        QCOMPARE(state.products()->at(state.products()->indexOfId(id)).stockQuantity, stock - 2);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestPosWithServer)
#include "tst_pos_with_server.moc"
