// Returns carried to the real stand-in server: applied once however often and from however many
// tills they arrive, the stock back once, listed once in /sales with a negative total; a return
// the server refuses stays waiting with the server's reason.
#include "features/history/return_recorder.h"
#include "features/pos/pos_page_state.h"
#include "json_qtest.h"
#include "sync_fixture.h"
#include "test_program.h"

#include <QUrlQuery>

using Json = nlohmann::ordered_json;

namespace {

// One operation pushed as a till would, under `operationId`; the server's result for it.
Json push(ApiClient& api, const QString& operationId, const Json& payload) {
    const Json body{{"operations", Json::array({Json{{"operation_id", operationId.toStdString()},
                                                     {"operation_type", "sale.return"},
                                                     {"payload", payload}}})}};
    return runTask(api.client().post("/sync/push", body)).data["results"].at(0);
}

std::vector<Json> returnsIn(const Json& sales) {
    std::vector<Json> returns;
    for (const Json& sale : sales) {
        if (sale.value("kind", "") == "return") {
            returns.push_back(sale);
        }
    }
    return returns;
}

} // namespace

class TestReturnsWithServer : public QObject {
    Q_OBJECT

private slots:
    void returnAppliesOnceFromAnyTill() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        runTask(f.api.login("cashier", "cashier123"));
        runTask(f.sync.sync());

        PosPageState state;
        state.setDatabase(&f.database);
        runTask(state.load());
        const ProductRow* sold = nullptr;
        const std::vector<ProductRow> listed = state.products()->rows(); // a copy
        for (const ProductRow& row : listed) {
            if (row.stockQuantity >= 3) {
                sold = &row;
                break;
            }
        }
        QVERIFY(sold);
        const QString productId = sold->id;
        const double stock = sold->stockQuantity;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(state.addToCart(productId));
        }
        runTask(state.checkoutAsync());
        runTask(f.sync.sync());
        QVERIFY(f.outboxIds().empty());
        const QString saleId = runTask(salejournal::search(f.database, {})).front().id;

        // Two units back: the till's stock rises at once, before any sync.
        const auto recorded = runTask(salereturn::recordReturn(
            &f.database, {saleId, {2}, QStringLiteral("Damaged"), true, QStringLiteral("cashier")},
            std::chrono::system_clock::now()));
        QVERIFY(recorded);
        QCOMPARE(runTask(f.database.productRowsWithIds({productId})).front().stockQuantity,
                 stock - 1);
        const Json payload = runTask(f.database.outboxRows()).front().payload;
        QCOMPARE(payload["sale_id"], saleId.toStdString());
        runTask(f.sync.sync());
        QVERIFY2(!f.sync.lastError(), qPrintable(f.sync.lastError().value_or(QString())));
        QVERIFY(f.outboxIds().empty());

        // Sent again under its own id, and by a second till under another id: applied once.
        ApiClient otherTill(f.env.tokens, f.env.preferences, server.config());
        runTask(otherTill.login("admin", "admin123"));
        const Json again = push(f.api, recorded->returnId, payload);
        QCOMPARE(again["status"], "accepted");
        QCOMPARE(again["duplicate"], true);
        const Json fromOtherTill = push(otherTill, QStringLiteral("other-till-op"), payload);
        QCOMPARE(fromOtherTill["status"], "accepted");
        QCOMPARE(fromOtherTill["duplicate"], true);
        QCOMPARE(getJson(f.api, "/products/" + productId)["stock_quantity"].get<double>(),
                 stock - 1);

        const std::vector<Json> returns = returnsIn(getJson(f.api, "/sales"));
        QCOMPARE(returns.size(), size_t(1));
        QCOMPARE(returns.front()["total"].get<double>(), -recorded->refund.total);
        QCOMPARE(returns.front()["original_external_id"], saleId.toStdString());
        QCOMPARE(returns.front()["receipt_number"], recorded->receiptNumber.toStdString());

        // Another till's return of two more, where one is left: refused with its reason.
        Json tooMany = payload;
        tooMany["external_id"] = "second-return";
        const Json refused = push(otherTill, QStringLiteral("other-till-op-2"), tooMany);
        QCOMPARE(refused["status"], "rejected");
        QVERIFY2(refused["error"].get<std::string>().find("only 1 of product") != std::string::npos,
                 refused.dump().c_str());
        QCOMPARE(getJson(f.api, "/products/" + productId)["stock_quantity"].get<double>(),
                 stock - 1);
    }

    // An unknown sale (or an older server that knows no returns) leaves the return in the outbox
    // with the server's reason: waiting to sync, never lost.
    void refusedReturnStaysWaitingWithItsReason() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        runTask(f.api.login("cashier", "cashier123"));
        const Json payload{
            {"external_id", "r-1"},
            {"sale_id", "no-such-sale"},
            {"items", Json::array({Json{{"product_id", "p"},
                                        {"quantity", 1.0},
                                        {"unit_price", 100.0},
                                        {"refund", 100.0}}})},
            {"refund_total", 100.0},
            {"payments",
             Json::array({Json{{"method", "cash"}, {"amount", 100.0}, {"reference", ""}}})},
            {"reason", ""},
            {"client_created_at", "2026-12-17T10:00:00.000001Z"},
            {"receipt_number", "T1-000001"}};
        runTask(f.database.queueOperation("r-1", "sale.return", payload));
        runTask(f.sync.sync());
        const std::vector<OutboxRow> rows = runTask(f.database.outboxRows());
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows.front().operationId, QStringLiteral("r-1"));
        QCOMPARE(rows.front().lastError.value_or(QString()),
                 QStringLiteral("unknown sale no-such-sale"));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestReturnsWithServer)
#include "tst_returns_with_server.moc"
