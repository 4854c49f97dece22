// The sync engine against the real stand-in server over HTTPS: paging, rejected operations sent
// again, the outbox draining past refused operations and past one batch, and the server going
// away.
#include "json_qtest.h"
#include "sync_fixture.h"
#include "test_program.h"

#include <QSet>
#include <QUrlQuery>

using Json = nlohmann::ordered_json;

namespace {

// The movement type follows the sign of the change: -1 is "removed" and 1 is "received".
Json adjustment(const QString& id, const std::string& productId, double delta) {
    return {{"external_id", id.toStdString()},
            {"product_id", productId},
            {"quantity_delta", delta},
            {"movement_type", delta < 0 ? "removed" : "received"},
            {"reason", "counted"}};
}

// The braces around the item make "items" an array holding one object. With one pair fewer it
// would turn into an object with the product's keys.
Json sale(const QString& id, const std::string& productId, double price) {
    return {{"external_id", id.toStdString()},
            {"items", {{{"product_id", productId}, {"quantity", 1}, {"unit_price", price}}}},
            {"payment_method", "cash"},
            {"client_created_at", "2024-05-01T09:30:00Z"}};
}

// Reads the stock as stored locally, so after a synchronisation it shows what the pull brought
// back. A product that is not listed gives -1.
double stockOf(LocalDatabase& db, const std::string& productId) {
    for (const Json& p : runTask(db.products())) {
        if (p["id"] == productId) {
            return p["stock_quantity"].get<double>();
        }
    }
    return -1;
}

} // namespace

// Each function starts its own server and fixture, so stock, cursor and outbox never carry over
// from one to the next. Operations are queued locally, one synchronisation pushes them and pulls
// the results, and the checks read the local database.
class TestSyncWithServer : public QObject {
    Q_OBJECT

private slots:
    void pagesAreFollowedAndTheLastCursorStored() {
        StandInServer server;
        QVERIFY(server.start({"--page-size", "25"}));
        SyncFixture f(server.baseUrl());
        runTask(f.api.login("cashier", "cashier123"));

        // The feed as the server pages it, read directly.
        QList<qint64> cursors;
        QList<bool> more;
        // A set, because the feed may hold more than one event for a product and each one must
        // count once.
        QSet<QString> activeIds;
        qint64 after = 0;
        // Follows the feed as a client has to: each request asks for what comes after the last
        // next_cursor, until has_more is false. The flags and cursors are kept for the checks
        // below.
        do {
            QUrlQuery query;
            query.addQueryItem("after", QString::number(after));
            const Json page = runTask(f.api.client().get("/sync/pull", query)).data;
            for (const Json& event : page["events"]) {
                if (event["entity_type"] == "product" && event["payload"]["is_active"] == true) {
                    activeIds << QString::fromStdString(event["payload"]["id"].get<std::string>());
                }
            }
            after = page["next_cursor"].get<qint64>();
            cursors << after;
            more << page["has_more"].get<bool>();
        } while (more.last());
        QCOMPARE(more, QList<bool>({true, true, false})); // the seed's products in pages of 25

        runTask(f.sync.sync());
        f.settle();
        // Three pages, but a single pair of states: paging happens inside one run.
        QCOMPARE(f.heard, QList<SyncState>({SyncState::syncing, SyncState::idle}));
        QCOMPARE(runTask(f.database.setting("sync_cursor")),
                 std::optional<QString>(QString::number(cursors.last())));
        // Only active products are listed, so the count must match the active ids gathered from
        // the feed.
        QCOMPARE(runTask(f.database.products()).size(), size_t(activeIds.size()));
    }

    void rejectedOperationIsKeptAndSentAgain() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        const Json product = f.signInAndPullFirstProduct();
        const std::string productId = product["id"].get<std::string>();
        const double stock = product["stock_quantity"].get<double>();

        auto& db = f.database;
        // The operation to be refused stands between two good ones, which shows that a refusal
        // does not stop those queued after it.
        runTask(db.queueOperation("adj-1", "inventory.adjust", adjustment("adj-1", productId, -1)));
        runTask(db.queueOperation("adj-2", "inventory.adjust",
                                  adjustment("adj-2", "no-such-product", -1)));
        runTask(db.queueOperation("adj-3", "inventory.adjust", adjustment("adj-3", productId, -2)));
        runTask(f.sync.sync());
        // A refused operation is no failure of the synchronisation; the reason is stored with the
        // operation.
        QVERIFY(!f.sync.lastError());

        auto outbox = runTask(db.pendingOperations());
        QCOMPARE(outbox.size(), size_t(1));
        QCOMPARE(outbox[0]["operation_id"], "adj-2");
        QCOMPARE(outbox[0]["attempts"], 1);
        const std::string error = outbox[0]["last_error"].get<std::string>();
        QVERIFY2(error.find("no-such-product") != std::string::npos, error.c_str());

        // The accepted adjustments came back through the pull.
        for (const Json& p : runTask(db.products())) {
            if (p["id"] == productId) {
                // -1 and -2 were applied by the server, while the refused -1 changed nothing.
                // Queueing alone does not touch the local stock, so the new figure can only come
                // from the pull.
                QCOMPARE(p["stock_quantity"].get<double>(), stock - 3);
            }
        }

        runTask(f.sync.sync());
        outbox = runTask(db.pendingOperations());
        QCOMPARE(outbox.size(), size_t(1));
        // Sent again and refused again, so the count goes from 1 to 2.
        QCOMPARE(outbox[0]["attempts"], 2);
    }

    // A full batch of operations the server refuses for good sits at the head of the outbox: a
    // sale queued after them still goes out with the next synchronisation.
    void refusedOperationsDoNotBlockTheOutbox() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        const Json product = f.signInAndPullFirstProduct();
        const std::string productId = product["id"].get<std::string>();
        const double stock = product["stock_quantity"].get<double>();

        auto& db = f.database;
        // Exactly one full batch, so that the refused operations alone could fill every push.
        const int refused = int(LocalDatabase::outboxBatchSize);
        DatabaseBatch queued;
        for (int i = 0; i < refused; ++i) {
            // Padded to three digits, so that the ids sort in the order they were queued: gone-000
            // to gone-199.
            const QString id = QStringLiteral("gone-%1").arg(i, 3, 10, QChar('0'));
            queued.queueOperation(id, "inventory.adjust", adjustment(id, "removed-product", -1));
        }
        runTask(db.transaction(std::move(queued)));
        // All 200 are refused and reach one attempt. No further run follows, although the batch
        // was full, because nothing in it was accepted.
        runTask(f.sync.sync());
        QCOMPARE(runTask(db.pendingOperationCount()), qint64(refused));

        runTask(db.queueOperation("sale-1", "sale.create", sale("sale-1", productId, 25)));
        // The sale must get a place in this batch although 200 older operations are waiting; taken
        // strictly by age, they would leave no room for it.
        runTask(f.sync.sync());
        QVERIFY(!f.sync.lastError());
        const auto outbox = f.outboxIds();
        QCOMPARE(outbox.size(), size_t(refused));
        QVERIFY(std::find(outbox.begin(), outbox.end(), QStringLiteral("sale-1")) == outbox.end());
        QCOMPARE(stockOf(db, productId), stock - 1); // the server applied the sale
        // The refused ones still went out with the room the batch had left (199 of them), and, as
        // that full batch made progress, all 200 again in the synchronisation that followed.
        const auto pending = runTask(db.pendingOperations());
        // For gone-000 that is one attempt in the first synchronisation, one beside the sale and
        // one in the run that followed.
        QCOMPARE(pending.front()["attempts"], 3);
        QCOMPARE(pending.back()["operation_id"], "gone-199");
        // gone-199 was the one left out when the sale took a place, so it has one attempt fewer.
        QCOMPARE(pending.back()["attempts"], 2);
    }

    // A backlog longer than one batch reaches the server after one trigger, one batch per
    // synchronisation.
    void backlogDrainsAfterOneTrigger() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        const Json product = f.signInAndPullFirstProduct();
        const std::string productId = product["id"].get<std::string>();
        const double stock = product["stock_quantity"].get<double>();
        // Signing in and pulling the product already caused states to be heard. They are let in
        // and cleared, so that the list below holds just the runs of the backlog.
        f.settle();
        f.heard.clear();

        DatabaseBatch queued;
        for (int i = 0; i < 450; ++i) {
            const QString id = QStringLiteral("adj-%1").arg(i, 3, 10, QChar('0'));
            queued.queueOperation(id, "inventory.adjust", adjustment(id, productId, 1));
        }
        // All 450 are queued in one transaction before the first run, so the size of each batch is
        // fixed.
        runTask(f.database.transaction(std::move(queued)));
        runTask(f.sync.sync());
        f.settle();
        QVERIFY(!f.sync.lastError());
        QCOMPARE(runTask(f.database.pendingOperationCount()), qint64(0));
        // Each adjustment adds 1, so a lost or doubled one would show as a stock other than 450
        // more.
        QCOMPARE(stockOf(f.database, productId), stock + 450);
        // 200, 200, then 50: not full, so no fourth.
        QCOMPARE(f.heard, QList<SyncState>({SyncState::syncing, SyncState::idle, SyncState::syncing,
                                            SyncState::idle, SyncState::syncing, SyncState::idle}));
    }

    void serverGoneIsOffline() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        runTask(f.api.login("cashier", "cashier123"));
        // A first run while the server is up, so that there is a stored cursor which the offline
        // run could spoil.
        runTask(f.sync.sync());
        const auto cursor = runTask(f.database.setting("sync_cursor"));
        QVERIFY(cursor);

        server.stop(); // the port is closed now: connection refused
        runTask(
            f.database.queueOperation("sale-1", "sale.create", Json{{"external_id", "sale-1"}}));
        runTask(f.sync.sync());
        f.settle();
        // The first two states belong to the run made while the server was up.
        QCOMPARE(f.heard.mid(2), QList<SyncState>({SyncState::syncing, SyncState::offline}));
        QVERIFY(f.sync.lastError() && !f.sync.lastError()->isEmpty());
        // The sale stays queued, ready for a synchronisation that does reach the server.
        QCOMPARE(f.outboxIds(), std::vector<QString>{"sale-1"});
        QCOMPARE(runTask(f.database.setting("sync_cursor")), cursor);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestSyncWithServer)
#include "tst_sync_with_server.moc"
