// The sync engine against a scripted HTTPS responder: replies the stand-in server never gives, and
// exact counts of the requests made.
#include "capture_server.h"
#include "json_qtest.h"
#include "sync_fixture.h"
#include "test_program.h"

#include <QPointer>

using Json = nlohmann::ordered_json;

namespace {

// Connectivity notifications sent by the test.
class FakeConnectivity : public Connectivity {
public:
    // The signal is emitted from inside the class, so a test can report a change of network
    // without a real one.
    void send(const QStringList& kinds) { emit changed(kinds); }
};

// A valid push reply that decides nothing: the synchronisation goes on to the pull, and the queued
// operations stay as they were. The rows about pull replies rely on this.
const char* const noDecisions = R"({"results": []})";

// get throws when the value is not a string, so use this only on fields known to be text.
QString str(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

// The test plays the server: it queues replies per path, runs the engine, then looks at the states
// heard, the requests captured and the database. Most functions use the server and fixture that
// init makes; the others add an engine or a fixture of their own.
class TestSyncScripted : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so every row starts
    // with a new server and fixture.
    void init() {
        m_server = std::make_unique<CaptureServer>();
        m_server->status = 404; // a path without a scripted reply left
        m_server->body = R"({"error": "nothing scripted"})";
        // The factory counts its calls and keeps a plain pointer to the object it hands over. The
        // count shows how many watches the engine started, and the pointer lets the test send
        // notifications through the engine's own watch.
        m_f = std::make_unique<SyncFixture>(m_server->baseUrl(), [this] {
            ++m_watches;
            auto connectivity = std::make_unique<FakeConnectivity>();
            m_connectivity = connectivity.get();
            return connectivity;
        });
    }
    void cleanup() {
        // The fixture goes first, because its engine was given this server's address and may still
        // be talking to it.
        m_f.reset();
        m_server.reset();
        // The object it pointed to belonged to the engine. It and the counter are reset by hand
        // because one test object serves all the functions.
        m_connectivity = nullptr;
        m_watches = 0;
    }

    // Each row starts from cursor "7", the product "keep" and two queued operations. A row whose
    // push fails lists no pulls, as the engine must not ask for changes after a failed push. The
    // cursor and products columns give what has to be stored afterwards.
    void malformedRepliesFailAndChangeNothing_data() {
        QTest::addColumn<int>("pushStatus");
        QTest::addColumn<QString>("pushBody");  // JSON unless it starts with "text:"
        QTest::addColumn<QStringList>("pulls"); // JSON bodies; "500" is a status 500
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QStringList>("products");
        QTest::addColumn<QString>("reason"); // a part of lastError

        const QStringList kept{"keep"};
        QTest::newRow("push 500") << 500 << R"({"error": "boom"})" << QStringList{} << "7" << kept
                                  << "status 500";
        QTest::newRow("push 401") << 401 << R"({"error": "who?"})" << QStringList{} << "7" << kept
                                  << "status 401";
        QTest::newRow("push reply not JSON")
            << 200 << "text:ok" << QStringList{} << "7" << kept << "expected a JSON object";
        QTest::newRow("push reply a list")
            << 200 << "[]" << QStringList{} << "7" << kept << "expected a JSON object";
        QTest::newRow("push without results")
            << 200 << "{}" << QStringList{} << "7" << kept << "missing \"results\"";
        QTest::newRow("push results an object") << 200 << R"({"results": {}})" << QStringList{}
                                                << "7" << kept << "\"results\" has the wrong type";
        // The first result is well formed and accepts op-1, yet op-1 must still be queued
        // afterwards: no result of a reply may take effect when another one in it is malformed.
        QTest::newRow("push result without operation_id")
            << 200
            << R"({"results": [{"operation_id": "op-1", "status": "accepted"}, {"status": "accepted"}]})"
            << QStringList{} << "7" << kept << "missing \"operation_id\"";
        QTest::newRow("push operation_id a number")
            << 200 << R"({"results": [{"operation_id": 5, "status": "accepted"}]})" << QStringList{}
            << "7" << kept << "\"operation_id\" has the wrong type";

        const Json product = serverProduct("p1", "Salt");
        const std::string productEvent =
            Json{{"entity_type", "product"}, {"action", "updated"}, {"payload", product}}.dump();
        // The event itself is well formed; only its payload lacks the name, so the failure comes
        // from the database rather than from reading the reply.
        Json nameless = product;
        nameless.erase("name");
        const std::string namelessEvent =
            Json{{"entity_type", "product"}, {"action", "created"}, {"payload", nameless}}.dump();
        // The caller writes the remaining keys as raw text, so that a row can leave one out or
        // give it the wrong type.
        auto page = [](const std::string& events, const std::string& rest) {
            return QString::fromStdString(R"({"events": [)" + events + "], " + rest + "}");
        };
        QTest::newRow("pull 500") << 200 << noDecisions << QStringList{"500"} << "7" << kept
                                  << "status 500";
        QTest::newRow("pull without events")
            << 200 << noDecisions << QStringList{R"({"next_cursor": 9, "has_more": false})"} << "7"
            << kept << "missing \"events\"";
        QTest::newRow("pull events a text")
            << 200 << noDecisions
            << QStringList{R"({"events": "x", "next_cursor": 9, "has_more": false})"} << "7" << kept
            << "\"events\" has the wrong type";
        QTest::newRow("pull next_cursor a text")
            << 200 << noDecisions
            << QStringList{page(productEvent, R"("next_cursor": "9", "has_more": false)")} << "7"
            << kept << "\"next_cursor\" has the wrong type";
        // 9.5 is a JSON number, so a check of the type alone would let it through.
        QTest::newRow("pull next_cursor with a fraction")
            << 200 << noDecisions
            << QStringList{page(productEvent, R"("next_cursor": 9.5, "has_more": false)")} << "7"
            << kept << "\"next_cursor\" is not a whole number";
        QTest::newRow("pull without has_more")
            << 200 << noDecisions << QStringList{page(productEvent, R"("next_cursor": 9)")} << "7"
            << kept << "missing \"has_more\"";
        QTest::newRow("pull has_more a text")
            << 200 << noDecisions
            << QStringList{page(productEvent, R"("next_cursor": 9, "has_more": "false")")} << "7"
            << kept << "\"has_more\" has the wrong type";
        QTest::newRow("pull event not an object")
            << 200 << noDecisions
            << QStringList{page("5", R"("next_cursor": 9, "has_more": false)")} << "7" << kept
            << "not a JSON object";
        // A good event stands before the bad one, and p1 must still not be stored.
        QTest::newRow("pull product event without payload")
            << 200 << noDecisions
            << QStringList{page(productEvent +
                                    R"(, {"entity_type": "product", "action": "updated"})",
                                R"("next_cursor": 9, "has_more": false)")}
            << "7" << kept << "missing \"payload\"";
        // p1 comes first and could be stored by itself, but the failure of the second event has to
        // undo it: a page is applied as a whole or not at all.
        QTest::newRow("pull product without a name: the page is not applied")
            << 200 << noDecisions
            << QStringList{page(productEvent + ", " + namelessEvent,
                                R"("next_cursor": 9, "has_more": false)")}
            << "7" << kept << "NOT NULL constraint failed: products.name";
        // The cursor stored is 7 and the reply gives 7 again with more to come. Following it would
        // ask for the same page without end, so it is an error, and p1 from that page is not
        // stored either.
        QTest::newRow("cursor does not advance")
            << 200 << noDecisions
            << QStringList{page(productEvent, R"("next_cursor": 7, "has_more": true)")} << "7"
            << kept << "did not advance";
        // Each page is kept together with its own cursor: after page one p1 and cursor 8 are
        // stored, and the failure of page two does not take them back. The next synchronisation
        // can go on from there.
        QTest::newRow("second page fails: the first stays")
            << 200 << noDecisions
            << QStringList{page(productEvent, R"("next_cursor": 8, "has_more": true)"), "500"}
            << "8" << QStringList{"keep", "p1"} << "status 500";
    }

    void malformedRepliesFailAndChangeNothing() {
        QFETCH(int, pushStatus);
        QFETCH(QString, pushBody);
        QFETCH(QStringList, pulls);
        QFETCH(QString, cursor);
        QFETCH(QStringList, products);
        QFETCH(QString, reason);

        // The starting state is put in place directly, without a synchronisation, so the states
        // heard later all belong to the one run under test.
        auto& db = m_f->database;
        runTask(db.upsertProduct(serverProduct("keep", "Kept")));
        runTask(db.setSetting("sync_cursor", "7"));
        runTask(db.queueOperation("op-1", "sale.create", Json{{"external_id", "op-1"}}));
        runTask(db.queueOperation("op-2", "inventory.adjust", Json{{"external_id", "op-2"}}));
        if (pushBody.startsWith("text:")) {
            // mid(5) drops the "text:" marker, and the rest is sent as plain text.
            m_server->script("/sync/push", CaptureServer::Reply::of(
                                               pushStatus, pushBody.mid(5).toUtf8(), "text/plain"));
        } else {
            m_server->scriptJson("/sync/push", pushBody.toUtf8(), pushStatus);
        }
        // Replies to one path are used up in the order they are scripted, so the list gives page
        // one, page two and so on.
        for (const QString& pull : pulls) {
            if (pull == "500") {
                m_server->scriptJson("/sync/pull", R"({"error": "boom"})", 500);
            } else {
                m_server->scriptJson("/sync/pull", pull.toUtf8());
            }
        }

        runTask(m_f->sync.sync());
        // Lets outstanding notifications arrive before the states heard are compared.
        m_f->settle();
        QCOMPARE(m_f->heard, QList<SyncState>({SyncState::syncing, SyncState::failed}));
        const QString error = m_f->sync.lastError().value_or("");
        QVERIFY2(error.contains(reason), qPrintable(error));
        // Exactly as many pulls as were scripted: none after a failed push, and no retry after a
        // failed page.
        QCOMPARE(m_server->requestsTo("/sync/pull").size(), pulls.size());

        const auto outbox = runTask(db.pendingOperations());
        QCOMPARE(outbox.size(), size_t(2));
        // A synchronisation that fails is not a refusal of the operations, so their attempts are
        // not raised.
        for (const Json& op : outbox) {
            QCOMPARE(op["attempts"], 0);
        }
        QCOMPARE(runTask(db.setting("sync_cursor")), std::optional<QString>(cursor));
        QStringList stored;
        for (const Json& p : runTask(db.products())) {
            stored << str(p["id"]);
        }
        // Sorted because the comparison is by position and the rows list their ids in alphabetical
        // order.
        stored.sort();
        QCOMPARE(stored, products);
    }

    void pushAppliesResultsInReplyOrderAndResendsRejected() {
        auto& db = m_f->database;
        for (const char* id : {"a", "b", "c", "d"}) {
            runTask(
                db.queueOperation(id, "sale.create", Json{{"external_id", id}, {"total", 5.0}}));
        }
        // a and c are accepted and leave the outbox. b and d stay, since any status but "accepted"
        // keeps an operation, as "failed" does here. x was never queued and its result must do no
        // harm.
        m_server->scriptJson("/sync/push", R"({"results": [
            {"operation_id": "a", "status": "accepted"},
            {"operation_id": "b", "status": "rejected", "error": "out of stock"},
            {"operation_id": "c", "status": "accepted", "error": null},
            {"operation_id": "d", "status": "failed", "error": {"code": 7}},
            {"operation_id": "x", "status": "accepted"}]})");
        m_server->scriptJson("/sync/pull",
                             R"({"events": [], "next_cursor": 0, "has_more": false})");
        runTask(m_f->sync.sync());

        const auto pushes = m_server->requestsTo("/sync/push");
        QCOMPARE(pushes.size(), 1);
        const Json sent = Json::parse(pushes.front().body.toStdString());
        QCOMPARE(sent["operations"].size(), size_t(4));
        const Json& first = sent["operations"][0];
        QCOMPARE(first["operation_id"], "a");
        QCOMPARE(first["operation_type"], "sale.create");
        QCOMPARE(first["payload"], Json({{"external_id", "a"}, {"total", 5.0}})); // an object
        QVERIFY(first["client_timestamp"].is_string());
        // Json is the ordered variant and keeps the keys as they were sent, so begin() is the
        // first key on the wire.
        QCOMPARE(first.begin().key(), std::string("operation_id"));

        auto outbox = runTask(db.pendingOperations());
        QCOMPARE(outbox.size(), size_t(2));
        QCOMPARE(outbox[0]["operation_id"], "b");
        QCOMPARE(outbox[0]["attempts"], 1);
        QCOMPARE(outbox[0]["last_error"], "out of stock");
        QCOMPARE(outbox[1]["operation_id"], "d");
        // An error that is not text is stored as compact JSON, while the text of b above is stored
        // without quotes.
        QCOMPARE(outbox[1]["last_error"], R"({"code":7})");

        // Rejected operations go out again with the next push; no "error" reads as "null".
        m_server->scriptJson("/sync/push",
                             R"({"results": [{"operation_id": "b", "status": "rejected"}]})");
        m_server->scriptJson("/sync/pull",
                             R"({"events": [], "next_cursor": 0, "has_more": false})");
        runTask(m_f->sync.sync());
        const Json resent =
            Json::parse(m_server->requestsTo("/sync/push").back().body.toStdString());
        // Only b and d are sent again; the accepted ones are gone for good.
        QCOMPARE(resent["operations"].size(), size_t(2));
        outbox = runTask(db.pendingOperations());
        QCOMPARE(outbox[0]["attempts"], 2);
        QCOMPARE(outbox[0]["last_error"], "null");
        QCOMPARE(outbox[1]["attempts"], 1); // no result named it: unchanged
    }

    void quickSyncsShareOneRun() {
        runTask(m_f->database.queueOperation("a", "sale.create", Json::object()));
        m_server->scriptJson("/sync/push",
                             R"({"results": [{"operation_id": "a", "status": "accepted"}]})");
        m_server->scriptJson("/sync/pull",
                             R"({"events": [], "next_cursor": 3, "has_more": false})");

        // Both calls are made before the event loop gets a turn, so the second finds the first
        // still running and must join it.
        auto first = m_f->sync.sync();
        auto second = m_f->sync.sync();
        QVERIFY(m_f->sync.isRunning());
        // The joiner is waited for first, so that the check below shows the run had ended for both
        // callers and not just for one.
        runTask(std::move(second));
        QVERIFY(first.isReady()); // the joiner finished with the run itself
        runTask(std::move(first));
        m_f->settle();
        // One pair of states for two calls. A second run would also have met the server's 404, as
        // one reply per path was scripted.
        QCOMPARE(m_f->heard, QList<SyncState>({SyncState::syncing, SyncState::idle}));
        QCOMPARE(m_server->requestsTo("/sync/push").size(), 1);
        QCOMPARE(m_server->requestsTo("/sync/pull").size(), 1);

        // Once it has finished, the next call runs anew (nothing to push now).
        m_server->scriptJson("/sync/pull",
                             R"({"events": [], "next_cursor": 3, "has_more": false})");
        runTask(m_f->sync.sync());
        m_f->settle();
        // Two states from the shared run and two from the new one.
        QCOMPARE(m_f->heard.size(), 4);
        QCOMPARE(m_server->requestsTo("/sync/push").size(), 1);
        // The new run starts after the cursor 3 that the shared run stored.
        QCOMPARE(m_server->requestsTo("/sync/pull").back().query().queryItemValue("after"),
                 QStringLiteral("3"));
    }

    void emptyOutboxPullsOnly() {
        auto& db = m_f->database;
        Json kept = serverProduct("keep", "Kept");
        runTask(db.upsertProduct(kept));
        // A stored cursor that is no number counts as 0: the request below has to ask for changes
        // after 0.
        runTask(db.setSetting("sync_cursor", "not a number"));
        // An inactive product with a key the others lack: it must not make the page fail, and it
        // must not be listed.
        Json inactive = serverProduct("p2", "Old stock");
        inactive["is_active"] = false;
        inactive["category"] = "extra key";
        // Four events in one page: a product deletion, which is left without effect, a customer,
        // which is passed over, and two products to store. The cursor still moves to 12, past the
        // events that were not used.
        const Json reply{
            {"events",
             {{{"entity_type", "product"}, {"action", "deleted"}, {"payload", {{"id", "keep"}}}},
              {{"entity_type", "customer"}, {"action", "created"}, {"payload", {{"id", "c1"}}}},
              {{"entity_type", "product"},
               {"action", "created"},
               {"payload", serverProduct("p1", "Salt")}},
              {{"entity_type", "product"}, {"action", "updated"}, {"payload", inactive}}}},
            {"next_cursor", 12},
            {"has_more", false}};
        m_server->scriptJson("/sync/pull", QByteArray::fromStdString(reply.dump()));
        runTask(m_f->sync.sync());
        m_f->settle();

        QCOMPARE(m_f->heard, QList<SyncState>({SyncState::syncing, SyncState::idle}));
        QVERIFY(!m_f->sync.lastError());
        // With nothing queued, no push request is made at all, not even an empty one.
        QVERIFY(m_server->requestsTo("/sync/push").isEmpty());
        const auto pulls = m_server->requestsTo("/sync/pull");
        QCOMPARE(pulls.size(), 1);
        QCOMPARE(pulls.front().query().queryItemValue("after"), QStringLiteral("0"));
        QCOMPARE(runTask(db.setting("sync_cursor")), std::optional<QString>("12"));
        const auto listed = runTask(db.products());
        QCOMPARE(listed.size(), size_t(2)); // "Kept" (not deleted) and "Salt"; p2 is inactive
        QCOMPARE(listed[0]["name"], "Kept");
        QCOMPARE(listed[1]["name"], "Salt");
    }

    void unreachableServerIsOffline() {
        // A port that nobody listens on: connection refused.
        const QUrl closed(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(closedPort()));
        // A fixture of its own, because the one from init points at the running server.
        SyncFixture f(closed);
        runTask(f.database.queueOperation("a", "sale.create", Json::object()));
        runTask(f.sync.sync());
        f.settle();
        // No connection gives offline, whereas an answer that is an error or cannot be read gives
        // failed.
        QCOMPARE(f.heard, QList<SyncState>({SyncState::syncing, SyncState::offline}));
        QVERIFY(f.sync.lastError() && !f.sync.lastError()->isEmpty());
        QCOMPARE(f.outboxIds(), std::vector<QString>{"a"});
        // The operation never reached a server, so this does not count as an attempt.
        QCOMPARE(runTask(f.database.pendingOperations()).front()["attempts"], 0);
        QCOMPARE(runTask(f.database.setting("sync_cursor")), std::nullopt); // no pull
    }

    // The engine goes (with the root) while a synchronisation waits for the server: the late
    // reply touches nothing, and whoever waited for the synchronisation is released.
    void engineGoneDuringASync() {
        CaptureServer::Reply page;
        page.body = R"({"events": [], "next_cursor": 9, "has_more": false})";
        // Keeps the reply back long enough for the engine to be destroyed while the request is
        // under way.
        page.delay = std::chrono::milliseconds(300);
        m_server->script("/sync/pull", page);
        // A separate engine on the fixture's client and database, so that it can be destroyed
        // while they live on. The empty factory gives it no connectivity watch.
        auto sync = std::make_unique<SyncService>(m_f->api, m_f->database,
                                                  SyncService::ConnectivityFactory{});
        auto running = sync->sync();
        // Waits until the request has reached the server; destroying the engine earlier would not
        // test a late reply.
        QTRY_COMPARE(m_server->requestsTo("/sync/pull").size(), 1);
        sync.reset();
        // The reply is due 300 ms after the request, so 600 ms covers it.
        QTest::qWait(600); // past the reply
        QTRY_VERIFY(running.isReady());
        // Had the late reply been applied, the cursor would be 9.
        QCOMPARE(runTask(m_f->database.setting("sync_cursor")), std::nullopt);
    }

    void connectivityNotificationsStartSyncs() {
        m_f->sync.start();
        // A second start must not make a second watch, or each change of network would be heard
        // twice.
        m_f->sync.start();
        QCOMPARE(m_watches, 1);

        m_connectivity->send({"none"});
        // "none" anywhere in the list counts as no connection, even next to "wifi".
        m_connectivity->send({"wifi", "none"});
        m_f->settle();
        // Not even "syncing" was heard, so no run was started at all.
        QVERIFY(m_f->heard.isEmpty());
        QVERIFY(m_server->requests.isEmpty());

        m_server->scriptJson("/sync/pull",
                             R"({"events": [], "next_cursor": 1, "has_more": false})");
        m_connectivity->send({"wifi"});
        m_connectivity->send({"ethernet"}); // joins the run the first one started
        QTRY_COMPARE(m_f->heard, QList<SyncState>({SyncState::syncing, SyncState::idle}));
        // One reply is scripted; a second run would have got the 404 and ended as failed.
        QCOMPARE(m_server->requestsTo("/sync/pull").size(), 1);

        // dispose stops the watch.
        const QPointer<FakeConnectivity> watch = m_connectivity;
        runTask(m_f->sync.dispose());
        QVERIFY(watch.isNull());
    }

private:
    // Declared before the fixture, so that even without cleanup the fixture would be destroyed
    // first.
    std::unique_ptr<CaptureServer> m_server;
    std::unique_ptr<SyncFixture> m_f;
    // Not owned: the engine holds the object, and this is null until the engine has called the
    // factory.
    FakeConnectivity* m_connectivity = nullptr;
    int m_watches = 0;
};

OSTREL_TEST_GUILESS_MAIN(TestSyncScripted)
#include "tst_sync_scripted.moc"
