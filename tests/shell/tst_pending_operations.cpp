// The operations waiting to sync: how each one reads; the list against the stand-in server (a
// refused one among them, oldest first, read again after "Sync now" and after every
// synchronisation); and the sheet inside the real shell, opened from the dashboard's card after a
// sale at the counter.
#include "app_root.h"
#include "capture_server.h"
#include "core/number_text.h"
#include "features/dashboard/dashboard_page_state.h"
#include "features/pos/pos_page_state.h"
#include "kit/app_theme.h"
#include "shell/home_shell_state.h"
#include "shell/pending_operation_lines.h"
#include "shell/pending_operations_state.h"
#include "sync_fixture.h"
#include "test_program.h"
#include "ui_test_support.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QUuid>

using Json = nlohmann::ordered_json;

namespace {

// The hyphenated form without braces, used as the operation's identifier.
QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The same id names the queued operation and the payload's external_id, so the two can be matched.
// The sign of the delta picks the movement type: 3 gives "received" and -2 gives "removed".
void queueAdjustment(LocalDatabase& database, const QString& productId, double delta) {
    const QString id = newId();
    const Json payload{{"external_id", id.toStdString()},
                       {"product_id", productId.toStdString()},
                       {"quantity_delta", delta},
                       {"movement_type", delta > 0 ? "received" : "removed"},
                       {"reason", ""}};
    runTask(database.queueOperation(id, QStringLiteral("inventory.adjust"), payload));
}

// A sale of one product at its current selling price, with no discount. The creation time is
// fixed, so the payload differs between runs only in its id, product and quantity.
void queueSale(LocalDatabase& database, const ProductRow& product, double quantity) {
    const QString id = newId();
    const Json payload{{"external_id", id.toStdString()},
                       {"items", Json::array({{{"product_id", product.id.toStdString()},
                                               {"quantity", quantity},
                                               {"unit_price", product.sellingPrice}}})},
                       {"discount", 0},
                       {"payment_method", "cash"},
                       {"client_created_at", "2026-05-01T09:30:00.001Z"}};
    runTask(database.queueOperation(id, QStringLiteral("sale.create"), payload));
}

// The server on one port for good, so the client finds it again after a restart.
bool startOnAFixedPort(StandInServer& server) {
    return server.start({QStringLiteral("--port"), QString::number(closedPort())});
}

// A product of the demo shop with at least `stock` in stock.
ProductRow stocked(LocalDatabase& database, double stock) {
    // Returns the first match. Products whose id starts with "ghost" are passed over because the
    // tests store them on the device alone, and the server would refuse a sale of them. With no
    // match the row is empty, which a caller can see from its empty id.
    for (const ProductRow& row : runTask(database.productRows())) {
        if (row.stockQuantity >= stock && !row.id.startsWith(QLatin1String("ghost"))) {
            return row;
        }
    }
    return {};
}

// Each line as "kind|summary|attempts|error".
QStringList lineTexts(const PendingOperationsState& state) {
    // An operation without an error ends in a bare "|". The refused flag and the time are not part
    // of the text and are checked separately.
    QStringList texts;
    for (int row = 0; row < state.operations()->count(); ++row) {
        const PendingOperationLine line = state.operations()->line(row);
        texts << QStringList{line.kind, line.summary, line.attempts, line.error}.join('|');
    }
    return texts;
}

} // namespace

class TestPendingOperations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void lineOfOneOperation_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("summary");
        const QString sale = QStringLiteral("sale.create");
        const QString adjust = QStringLiteral("inventory.adjust");
        // Amounts show without decimals: 12000.5 is rounded to 12,001. A single unit reads "item",
        // not "items".
        QTest::newRow("one unit")
            << sale << R"({"items":[{"product_id":"p1","quantity":1.0,"unit_price":12000.5}]})"
            << "Sale"
            << "1 item · UGX 12,001";
        // Units are counted, not lines: 2 + 3 gives 5 items from two products. The total is 2 ×
        // 2500 + 3 × 1000 = 8,000.
        QTest::newRow("units and total")
            << sale
            << R"({"items":[{"product_id":"p1","quantity":2.0,"unit_price":2500.0},)"
               R"({"product_id":"p2","quantity":3.0,"unit_price":1000.0}]})"
            << "Sale"
            << "5 items · UGX 8,000";
        // Items that are not a list count as none; the line still appears and the text is not an
        // error.
        QTest::newRow("no items") << sale << R"({"items":"none"})"
                                  << "Sale"
                                  << "0 items · UGX 0";
        // An increase carries a plus sign. The name comes from the map given to describe(), which
        // knows p1 as Tea.
        QTest::newRow("received") << adjust << R"({"product_id":"p1","quantity_delta":2.5})"
                                  << "Stock adjustment"
                                  << "Tea · +2.5";
        // The minus sign is the number's own, and a whole quantity keeps one decimal.
        QTest::newRow("removed") << adjust << R"({"product_id":"p1","quantity_delta":-12.0})"
                                 << "Stock adjustment"
                                 << "Tea · -12.0";
        // p9 is not in the map, so its id stands in for the name.
        QTest::newRow("product not stored")
            << adjust << R"({"product_id":"p9","quantity_delta":1.0})"
            << "Stock adjustment"
            << "p9 · +1.0";
        // The payload parses to a JSON null, not to an object. The kind still comes from the
        // operation type, and the summary stays empty.
        QTest::newRow("damaged payload") << adjust << "null"
                                         << "Stock adjustment"
                                         << "";
        // Two units with a refund of 1500 read as 1,500 back: the refund is for the line and is
        // not multiplied by the quantity, unlike a sale's unit price.
        QTest::newRow("return")
            << "sale.return"
            << R"({"items":[{"product_id":"p1","quantity":2.0,"refund":1500.0}],)"
               R"("refund_total":1500.0})"
            << "Return"
            << "2 items · UGX 1,500 back";
        // A type without wording of its own shows as its raw name with no summary, so the
        // operation is still listed.
        QTest::newRow("other type") << "customer.create"
                                    << "{}"
                                    << "customer.create"
                                    << "";
    }

    void lineOfOneOperation() {
        QFETCH(QString, type);
        QFETCH(QString, payload);
        QFETCH(QString, kind);
        QFETCH(QString, summary);
        // Attempts and error are left at their defaults, which must read as an operation not yet
        // tried: "Attempts: 0" and not refused.
        OutboxRow row;
        row.operationId = QStringLiteral("op-1");
        row.operationType = type;
        row.payload = Json::parse(payload.toStdString());
        row.clientTimestamp = QStringLiteral("2024-05-01T09:30:00.125Z");
        const PendingOperationLine line =
            pendingops::describe(row, {{QStringLiteral("p1"), QStringLiteral("Tea")}});
        QCOMPARE(line.kind, kind);
        QCOMPARE(line.summary, summary);
        QCOMPARE(line.attempts, QStringLiteral("Attempts: 0"));
        QVERIFY(!line.refused);
    }

    // Stamps in UTC show in local time to the minute; one that does not read shows as it is.
    void localTimeOfAStamp_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QDateTime>("time");
        // Late in the evening on purpose: in a zone three hours ahead, 22:30 becomes 01:30 on 2
        // May, so the date has to be converted along with the hour.
        const QDateTime utc(QDate(2024, 5, 1), QTime(22, 30, 0, 125), Qt::UTC);
        QTest::newRow("milliseconds") << "2024-05-01T22:30:00.125Z" << utc;
        // The server may give six decimals where the device gives three; both show the same
        // minute.
        QTest::newRow("microseconds") << "2024-05-01T22:30:00.125250Z" << utc;
        // The invalid time tells the test to expect the stamp itself.
        QTest::newRow("not a time") << "yesterday" << QDateTime();
    }

    void localTimeOfAStamp() {
        QFETCH(QString, stamp);
        QFETCH(QDateTime, time);
        // Computed in the zone of the machine that runs the test, so the expectation holds in any
        // time zone.
        const QString expected =
            time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                           : stamp;
        QCOMPARE(pendingops::localTime(stamp), expected);
    }

    // An adjustment of a product this device has and the server does not is refused; a sale and
    // another adjustment follow it. The list shows all three, oldest first, the refusal in its
    // place; "Sync now" sends them, and the list read again holds only the refused one: the sent
    // rows are removed in place (the view keeps its place), not the whole list reset.
    void listsTheOutboxWithTheRefusal() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        runTask(f.api.login(QStringLiteral("admin"), QStringLiteral("admin123")));
        // Brings the demo products to the device; without them there would be nothing to sell or
        // adjust.
        runTask(f.sync.sync());
        // Stored on the device only. The server has no such product, which is what makes it refuse
        // the adjustment queued next.
        runTask(f.database.upsertProduct(serverProduct("ghost-1", "Ghost tea")));
        queueAdjustment(f.database, QStringLiteral("ghost-1"), 3);
        // Sends the first adjustment alone, so that it is refused and has one attempt behind it
        // before the other two are queued.
        runTask(f.sync.sync());
        const ProductRow product = stocked(f.database, 2);
        QVERIFY(!product.id.isEmpty());
        queueSale(f.database, product, 2);
        queueAdjustment(f.database, product.id, -2);

        PendingOperationsState state;
        state.start(&f.database, &f.sync);
        // The count is available before the sheet is opened; the lines are read after open().
        QTRY_COMPARE(state.count(), 3);
        state.open();
        QTRY_COMPARE(state.operations()->count(), 3);
        // The refusal keeps its first place with its attempt and the server's reason. The two
        // queued later have not been sent yet, so they show no attempts and no error.
        QCOMPARE(
            lineTexts(state),
            QStringList({"Stock adjustment|Ghost tea · +3.0|Attempts: 1|unknown product ghost-1",
                         "Sale|2 items · " + numbertext::moneyText(2 * product.sellingPrice) +
                             "|Attempts: 0|",
                         "Stock adjustment|" + product.name + " · -2.0|Attempts: 0|"}));
        const std::vector<OutboxRow> rows = runTask(f.database.outboxRows());
        const QRegularExpression minute(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"));
        // The outbox rows give the expected order. Only the first has been refused, and each time
        // must also read as a date with hours and minutes.
        for (size_t i = 0; i < rows.size(); ++i) {
            const PendingOperationLine line = state.operations()->line(int(i));
            QCOMPARE(line.operationId, rows[i].operationId);
            QCOMPARE(line.refused, i == 0);
            QCOMPARE(line.time, pendingops::localTime(rows[i].clientTimestamp));
            QVERIFY2(minute.match(line.time).hasMatch(), qPrintable(line.time));
        }

        // Attached to the filled list, so it checks the signals and indexes of the removal that
        // follows.
        QAbstractItemModelTester tester(state.operations(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spies start here as well: filling the list above is not counted, only what "Sync
        // now" does.
        QSignalSpy resets(state.operations(), &QAbstractItemModel::modelReset);
        QSignalSpy removals(state.operations(), &QAbstractItemModel::rowsRemoved);
        state.syncNow();
        QTRY_COMPARE(state.operations()->count(), 1);
        // The refused adjustment was sent again with the others, so its attempts go from 1 to 2
        // and it stays in the outbox.
        QCOMPARE(
            lineTexts(state),
            QStringList({"Stock adjustment|Ghost tea · +3.0|Attempts: 2|unknown product ghost-1"}));
        QCOMPARE(resets.count(), 0);
        // The two sent operations were neighbours, rows 1 and 2, so a single removal covers both.
        QCOMPARE(removals.count(), 1);
        QCOMPARE(state.count(), 1);
        // A synchronisation that ends with a refused operation has still worked: the refusal
        // belongs to its line and not to the sheet's message.
        QCOMPARE(state.message(), QString());
        QCOMPARE(runTask(f.database.pendingOperationCount()), 1);
    }

    // The count and the open list follow every synchronisation's end (each sale and adjustment
    // starts one); "Sync now" against a server that is away says why; once the server takes
    // everything the list is empty.
    void followsSynchronisationsUntilEmpty() {
        StandInServer server;
        QVERIFY(startOnAFixedPort(server));
        SyncFixture f(server.baseUrl());
        runTask(f.api.login(QStringLiteral("admin"), QStringLiteral("admin123")));
        runTask(f.sync.sync());
        PendingOperationsState state;
        state.start(&f.database, &f.sync);
        state.open();
        // Opening with nothing queued shows the empty text, the starting point for the counts
        // below.
        QTRY_VERIFY(state.showsEmptyText());
        QCOMPARE(state.count(), 0);

        QVERIFY(server.stop());
        // Taken from the device's own database, so it works with the server stopped.
        const ProductRow product = stocked(f.database, 1);
        queueSale(f.database, product, 1);
        queueAdjustment(f.database, product.id, 4);
        runTask(f.sync.sync()); // as a checkout does after writing; the server is away
        // The state was not told about the two operations. It reads the outbox again because the
        // synchronisation ended, although that one failed.
        QTRY_COMPARE(state.count(), 2);
        QTRY_COMPARE(state.operations()->count(), 2);
        QVERIFY(!state.showsEmptyText());

        state.syncNow();
        QTRY_VERIFY(state.message().startsWith(QStringLiteral("Could not sync: ")));
        // Checked without a retry: by the time the message is up, the sheet must no longer be
        // marked as syncing, or the user could not try again.
        QVERIFY(!state.syncing());
        // A failed connection loses nothing; both operations stay listed.
        QCOMPARE(state.operations()->count(), 2);

        // The same port as before, so the client's address still leads to the server.
        QVERIFY(server.restart());
        state.syncNow();
        QTRY_COMPARE(state.operations()->count(), 0);
        QCOMPARE(state.count(), 0);
        QVERIFY(state.showsEmptyText());
        // Success clears the failure message of the try before.
        QCOMPARE(state.message(), QString());
    }

    // A long outbox: the sheet lists every operation but makes delegates only for the rows in
    // sight, and scrolling to the end shows the newest.
    void longOutboxMakesOnlyTheRowsInSight() {
        // No server is needed for this test: the outbox is filled directly and nothing is sent.
        SyncFixture f(QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(closedPort())));
        // All 3000 operations go in as one transaction, which is far quicker than a commit for
        // each.
        DatabaseBatch outbox;
        const int total = 3000;
        for (int n = 0; n < total; ++n) {
            const QString id = newId();
            outbox.queueOperation(id, QStringLiteral("inventory.adjust"),
                                  Json{{"external_id", id.toStdString()},
                                       {"product_id", "p" + std::to_string(n)},
                                       {"quantity_delta", 1.0 + n},
                                       {"movement_type", "received"},
                                       {"reason", ""}});
        }
        runTask(f.database.transaction(std::move(outbox)));
        PendingOperationsState state;
        state.start(&f.database, &f.sync);
        // The loader creates the sheet when the state opens, so the state has to be known to the
        // view before open() is called.
        QmlWindow view(QStringLiteral("Loader { active: testPending.isOpen; sourceComponent: "
                                      "PendingOperationsSheet { pendingState: testPending } }"),
                       QSize(1280, 800),
                       {{QStringLiteral("testPending"), QVariant::fromValue(&state)}});
        state.open();
        // A popup is not itself an item, so its content item is asked whether it can be seen.
        QTRY_VERIFY(shown(view.find(QStringLiteral("pendingSheet"))
                              ->property("contentItem")
                              .value<QQuickItem*>()));
        auto* list = view.find<QQuickItem>(QStringLiteral("pendingList"));
        // The list knows all the rows while few of them have a delegate. The limit of 40 leaves
        // room for rows just outside the window.
        QTRY_COMPARE(list->property("count").toInt(), total);
        QTRY_VERIFY(!view.findAll(QStringLiteral("pendingRow")).isEmpty());
        QVERIFY2(view.findAll(QStringLiteral("pendingRow")).size() < 40,
                 qPrintable(QString::number(view.findAll(QStringLiteral("pendingRow")).size())));

        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        // One list per check: iterators of two separate lists never meet.
        const auto lastRowShown = [&view] {
            const QList<QObject*> summaries = view.findAll(QStringLiteral("pendingSummary"));
            return std::any_of(summaries.cbegin(), summaries.cend(), [](QObject* summary) {
                // The product was never stored, so its id is shown. Finding this text proves that
                // the last row was made after scrolling.
                return summary->property("text").toString() == QStringLiteral("p2999 · +3000.0");
            });
        };
        QTRY_VERIFY(lastRowShown());
        // Delegates that scrolled out of sight have to go or be used again; otherwise the number
        // would grow with scrolling.
        QVERIFY(view.findAll(QStringLiteral("pendingRow")).size() < 40);
        QVERIFY2(view.warnings.isEmpty(), qPrintable(view.warnings.join(QLatin1Char('\n'))));
    }

    // Inside the real shell: the start-up synchronisation has the adjustment refused, a sale at
    // the counter (server away) raises the count, the dashboard's card opens the sheet with both,
    // the refusal in red, and the sheet's "Sync now" sends the sale.
    void sheetInsideTheShell() {
        StandInServer server;
        QVERIFY(startOnAFixedPort(server));
        TestEnv env;
        env.preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
        // Signs in ahead of the app: the token goes into the stores of env, which the root reads
        // when it starts.
        ApiClient probe(env.tokens, env.preferences, server.config());
        runTask(probe.login(QStringLiteral("admin"), QStringLiteral("admin123")));
        {
            // Fills the folder that the root's database will use. The block closes this database
            // before the root opens its own on the same files.
            LocalDatabase database(env.path(QStringLiteral("db")));
            runTask(database.upsertProduct(serverProduct("ghost-1", "Ghost tea")));
            queueAdjustment(database, QStringLiteral("ghost-1"), 3);
        }
        AppRoot root(env, server.config());
        QTRY_VERIFY(root.find<HomeShellState>());
        HomeShellState* shell = root.find<HomeShellState>();
        LocalDatabase* database = root.state.database();
        // Reading the first row is possible because the refused adjustment never leaves the
        // outbox. One attempt means that the start-up synchronisation has dealt with it.
        QTRY_VERIFY_WITH_TIMEOUT(runTask(database->outboxRows()).front().attempts == 1, 20000);
        QTRY_COMPARE(shell->pending()->count(), 1);
        auto* dashboard = root.find<DashboardPageState>("dashboardState");
        // Waits until nothing is loading or running. Stopping the server in the middle of a
        // synchronisation would make the state before the sale uncertain.
        QTRY_VERIFY(!dashboard->loading() && !root.state.sync()->isRunning());

        QVERIFY(server.stop());
        auto* pos = root.find<PosPageState>("posPageState");
        shell->setCurrentIndex(1);
        QTRY_VERIFY(pos->products()->count() > 0);
        const ProductRow product = stocked(*database, 1);
        QVERIFY(pos->addToCart(product.id));
        // The server is away, so the sale is written on the device and queued: the count goes from
        // 1 to 2.
        pos->checkout();
        QTRY_COMPARE(shell->pending()->count(), 2);

        shell->setCurrentIndex(0);
        // The dashboard's cards share one object name, so the label tells which is the one to
        // click.
        QQuickItem* card = nullptr;
        for (QObject* item : findAllIn(root.window(), QStringLiteral("metricCard"))) {
            if (item->property("label").toString() == QLatin1String("Waiting to sync")) {
                card = qobject_cast<QQuickItem*>(item);
            }
        }
        QVERIFY(card);
        QTRY_VERIFY(card->isVisible());
        // Mouse events take window coordinates, so the card's centre is mapped to the scene first.
        QTest::mouseClick(
            root.window(), Qt::LeftButton, {},
            card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint());
        QTRY_VERIFY(root.popupOpen("pendingSheet"));
        QTRY_COMPARE(root.find("pendingList")->property("count").toInt(), 2);

        // The rows by their place in the list: the refused adjustment first, in red.
        QTRY_COMPARE(findAllIn(root.window(), QStringLiteral("pendingRow")).size(), 2);
        QList<QQuickItem*> rows;
        for (QObject* row : findAllIn(root.window(), QStringLiteral("pendingRow"))) {
            rows << qobject_cast<QQuickItem*>(row);
        }
        QCOMPARE(rows.size(), 2);
        // The search does not promise the order on screen. The rows share a parent, so comparing y
        // puts them from top to bottom.
        std::sort(rows.begin(), rows.end(),
                  [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        // Each row has items with the same names. The one wanted is the one that has this row
        // among its ancestors; null means that the row has none.
        const auto text = [](QQuickItem* row, const char* name) {
            const QList<QObject*> found = findAllIn(row->window(), QString::fromLatin1(name));
            for (QObject* item : found) {
                if (row->isAncestorOf(qobject_cast<QQuickItem*>(item))) {
                    return qobject_cast<QQuickItem*>(item);
                }
            }
            return static_cast<QQuickItem*>(nullptr);
        };
        QCOMPARE(text(rows[0], "pendingSummary")->property("text").toString(),
                 QStringLiteral("Ghost tea · +3.0"));
        QCOMPARE(text(rows[0], "pendingError")->property("text").toString(),
                 QStringLiteral("unknown product ghost-1"));
        QVERIFY(text(rows[0], "pendingError")->isVisible());
        // The colour is compared with the light theme's error colour, the theme the app is
        // expected to start with.
        QCOMPARE(text(rows[0], "pendingError")->property("color").value<QColor>(),
                 AppTheme::buildLight().error);
        QCOMPARE(text(rows[1], "pendingSummary")->property("text").toString(),
                 "1 item · " + numbertext::moneyText(product.sellingPrice));
        // The error item exists in every row and is hidden where there is nothing to say.
        QVERIFY(!text(rows[1], "pendingError")->isVisible());

        QVERIFY(server.restart());
        auto* syncButton = root.find<QQuickItem>("pendingSyncButton");
        QTest::mouseClick(
            root.window(), Qt::LeftButton, {},
            syncButton->mapToScene(QPointF(syncButton->width() / 2, syncButton->height() / 2))
                .toPoint());
        // The sale is accepted and leaves the list, while the refused adjustment remains, so the
        // end is one row and not an empty sheet.
        QTRY_COMPARE_WITH_TIMEOUT(root.find("pendingList")->property("count").toInt(), 1, 20000);
        QCOMPARE(shell->pending()->count(), 1);

        QTest::keyClick(root.window(), Qt::Key_Escape);
        QTRY_VERIFY(!shell->pending()->isOpen());
    }
};

OSTREL_TEST_MAIN(TestPendingOperations)
#include "tst_pending_operations.moc"
