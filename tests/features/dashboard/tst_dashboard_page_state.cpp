// The dashboard's state without a window: against the stand-in server and its demo shop, on a real
// database file with the server out of reach, and with the refreshes overlapping or outliving it.
#include "capture_server.h"
#include "core/number_text.h"
#include "features/dashboard/dashboard_figures.h"
#include "features/dashboard/dashboard_page_state.h"
#include "sync_fixture.h"
#include "test_program.h"

#include <QFile>
#include <QSignalSpy>
#include <QUuid>

using Json = nlohmann::ordered_json;

namespace {

QUrl unreachable() {
    return QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(closedPort()));
}

void wire(DashboardPageState& state, SyncFixture& f) {
    state.setApi(&f.api);
    state.setDatabase(&f.database);
    state.setSync(&f.sync);
}

// The four cards as "label=value".
QStringList cards(const DashboardPageState& state) {
    QStringList list;
    for (const MetricTile& card : state.metrics()) {
        list << card.label + QLatin1Char('=') + card.value;
    }
    return list;
}

// The stock attention rows as "letter name|left".
QStringList attention(const DashboardPageState& state) {
    QStringList list;
    for (const StockAttentionLine& row : state.stockAttention()) {
        list << row.letter + QLatin1Char(' ') + row.name + QLatin1Char('|') + row.stockLeft;
    }
    return list;
}

// One column of the receipt rows, read through the list model's role as the view reads it.
QStringList receiptTexts(DashboardPageState& state, const char* role) {
    GadgetListModel* model = state.recentReceiptModel();
    const int roleId = model->roleNames().key(role, -1);
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row) {
        list << model->data(model->index(row), roleId).toString();
    }
    return list;
}

// "name:stock:level" (":off" at the end for an inactive product).
Json stockProduct(const QString& description, int n) {
    const QStringList parts = description.split(QLatin1Char(':'));
    return {{"id", "p" + std::to_string(n)},
            {"name", parts[0].toStdString()},
            {"sku", "SKU-" + std::to_string(n)},
            {"barcode", nullptr},
            {"selling_price", 1000.0},
            {"cost_price", 800.0},
            {"stock_quantity", parts[1].toDouble()},
            {"low_stock_level", parts[2].toDouble()},
            {"is_active", parts.size() < 4},
            {"version", 1},
            {"updated_at", "2026-05-01T09:30:00Z"}};
}

} // namespace

class TestDashboardPageState : public QObject {
    Q_OBJECT
private slots:
    // The demo shop: the user's name, today's sales as the server lists them, the first five
    // receipts in the server's order, the seed's six low products. Then the server goes away with
    // one operation queued, and the outbox empties.
    void demoShopThenOffline() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        runTask(f.api.login(QStringLiteral("admin"), QStringLiteral("admin123")));
        DashboardPageState state;
        wire(state, f);
        QVERIFY(state.loading());
        QCOMPARE(state.userLabel(), QStringLiteral("Ostrel Retail user"));

        runTask(state.refreshAsync());
        QVERIFY(!state.loading());
        QCOMPARE(state.userLabel(), QStringLiteral("Grace Namutebi"));

        // The server's own list, read directly.
        const Json sales = runTask(f.api.client().get(QStringLiteral("/sales"))).data;
        QVERIFY(sales.size() > 5);
        int count = 0;
        double total = 0;
        for (const Json& sale : sales) {
            const QDateTime at = QDateTime::fromString(
                QString::fromStdString(sale["created_at"].get<std::string>()), Qt::ISODateWithMs);
            if (at.toLocalTime().date() == QDate::currentDate()) {
                ++count;
                total += sale["total"].get<double>();
            }
        }
        QVERIFY(count > 0);
        QCOMPARE(state.todayCount(), count);
        QCOMPARE(state.todayTotal(), total);
        QStringList firstFive;
        for (size_t i = 0; i < 5; ++i) {
            firstFive << QString::fromStdString(sales[i]["receipt_number"].get<std::string>());
        }
        QCOMPARE(receiptTexts(state, "title"), firstFive);
        QCOMPARE(receiptTexts(state, "amount")[0],
                 numbertext::moneyText(sales[0]["total"].get<double>()));
        QVERIFY(receiptTexts(state, "subtitle")[0].contains(QStringLiteral(" · ")));

        QCOMPARE(cards(state), (QStringList{"Sales today=" + numbertext::moneyText(total),
                                            "Transactions=" + QString::number(count), "Products=62",
                                            "Low stock=6"}));
        QCOMPARE(state.lowStockCount(), 6);
        QCOMPARE(
            attention(state),
            (QStringList{"B Bread, brown 600 g|2.0 left", "C Chewing gum|0.0 left",
                         "C Cooking oil 5 L|3.0 left", "D Drinking chocolate 200 g|0.0 left"}));
        QVERIFY(!state.emptyLanding());

        // Out of reach, one operation waiting: local figures, no sales, the name kept.
        server.stop();
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const Json payload = {{"external_id", id.toStdString()}};
        runTask(f.database.queueOperation(id, QStringLiteral("inventory.adjust"), payload));
        runTask(state.refreshAsync());
        QCOMPARE(cards(state), (QStringList{"Sales today=UGX 0", "Transactions=0", "Products=62",
                                            "Waiting to sync=1"}));
        QCOMPARE(state.userLabel(), QStringLiteral("Grace Namutebi"));
        QVERIFY(state.recentReceipts().isEmpty());
        QCOMPARE(state.stockAttention().size(), 4);

        runTask(f.database.removeOperation(id));
        runTask(state.refreshAsync());
        QCOMPARE(cards(state).last(), QStringLiteral("Low stock=6"));

        // A dashboard that never reached the server keeps the default label.
        DashboardPageState offline;
        wire(offline, f);
        runTask(offline.refreshAsync());
        QCOMPARE(offline.userLabel(), QStringLiteral("Ostrel Retail user"));
        QCOMPARE(cards(offline)[2], QStringLiteral("Products=62"));
    }

    void localFigures_data() {
        QTest::addColumn<QStringList>("products");
        QTest::addColumn<QString>("productsCard");
        QTest::addColumn<QString>("lowStockCard");
        QTest::addColumn<QStringList>("attention");
        QTest::addColumn<bool>("emptyLanding");

        QTest::newRow("0 of 5 and 4 of 4 are low, 4.5 of 4 is not")
            << QStringList{"Sugar 1 kg:0:5", "Beans 1 kg:4:4", "Rice 1 kg:4.5:4"} << "Products=3"
            << "Low stock=2" << QStringList{"B Beans 1 kg|4.0 left", "S Sugar 1 kg|0.0 left"}
            << false;
        QTest::newRow("six low: the first four by name")
            << QStringList{"Fanta:1:2", "Eggs:1:2",   "Zebra mats:10:2", "Dates:1:2",
                           "Cocoa:1:2", "Butter:1:2", "Apples:1:2"}
            << "Products=7"
            << "Low stock=6"
            << QStringList{"A Apples|1.0 left", "B Butter|1.0 left", "C Cocoa|1.0 left",
                           "D Dates|1.0 left"}
            << false;
        QTest::newRow("fraction left, small letter, inactive left out")
            << QStringList{"flour:2.5:3", "Old stock:0:5:off"} << "Products=1"
            << "Low stock=1" << QStringList{"F flour|2.5 left"} << false;
        QTest::newRow("none low") << QStringList{"Salt:9:2"} << "Products=1"
                                  << "Low stock=0" << QStringList{} << false;
        QTest::newRow("only inactive products: the landing")
            << QStringList{"Old stock:0:5:off"} << "Products=0"
            << "Low stock=0" << QStringList{} << true;
        QTest::newRow("no products: the landing") << QStringList{} << "Products=0"
                                                  << "Low stock=0" << QStringList{} << true;
    }

    // Local figures on a real database file; the server is out of reach.
    void localFigures() {
        QFETCH(QStringList, products);
        QFETCH(QString, productsCard);
        QFETCH(QString, lowStockCard);
        QFETCH(QStringList, attention);
        QFETCH(bool, emptyLanding);

        SyncFixture f(unreachable());
        for (int n = 0; n < products.size(); ++n) {
            runTask(f.database.upsertProduct(stockProduct(products[n], n)));
        }
        DashboardPageState state;
        wire(state, f);
        QVERIFY(!state.emptyLanding()); // not while loading
        runTask(state.refreshAsync());
        QCOMPARE(cards(state),
                 (QStringList{"Sales today=UGX 0", "Transactions=0", productsCard, lowStockCard}));
        QCOMPARE(::attention(state), attention);
        QCOMPARE(state.emptyLanding(), emptyLanding);
    }

    void serverReplyShapes_data() {
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("sales");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("fullName"); // empty: none

        QTest::newRow("name and sales") << R"({"full_name":"Ann Ouma"})"
                                        << R"([{"total":1},{}])" << true << "Ann Ouma";
        QTest::newRow("null name keeps the label") << R"({"full_name":null})"
                                                   << "[]" << true << "";
        QTest::newRow("missing name keeps the label") << "{}"
                                                      << "[]" << true << "";
        QTest::newRow("name not text") << R"({"full_name":5})"
                                       << "[]" << false << "";
        QTest::newRow("user not an object") << "[]"
                                            << "[]" << false << "";
        QTest::newRow("sales not an array") << "{}"
                                            << R"({"items":[]})" << false << "";
        QTest::newRow("a sale not an object") << "{}"
                                              << R"([{"total":1},7])" << false << "";
    }

    void serverReplyShapes() {
        QFETCH(QString, me);
        QFETCH(QString, sales);
        QFETCH(bool, accepted);
        QFETCH(QString, fullName);
        const auto replies = dashboard::readServerReplies(Json::parse(me.toStdString()),
                                                          Json::parse(sales.toStdString()));
        QCOMPARE(replies.has_value(), accepted);
        if (replies) {
            QCOMPARE(replies->fullName.value_or(QString()), fullName);
            QVERIFY(replies->sales == Json::parse(sales.toStdString()));
        }
    }

    // A 401 ends the session through the client (the shell returns to sign-in); the dashboard
    // still shows its local figures, without sales and with the label it had.
    void sessionExpiredOnTheServerPart() {
        CaptureServer server;
        server.status = 401;
        server.body = R"({"detail":"expired"})";
        SyncFixture f(QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(server.port())));
        runTask(f.env.tokens.write(QStringLiteral("access_token"),
                                   makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + 600)));
        runTask(f.database.upsertProduct(stockProduct(QStringLiteral("Salt:9:2"), 1)));
        QSignalSpy expired(&f.api, &ApiClient::sessionEvents);
        DashboardPageState state;
        wire(state, f);
        runTask(state.refreshAsync());

        QStringList paths;
        for (const CaptureServer::Request& request : server.requests) {
            paths << QString::fromLatin1(request.path);
        }
        QVERIFY(paths.contains(QStringLiteral("/api/v1/users/me")));
        QVERIFY(paths.contains(QStringLiteral("/api/v1/sales")));
        QTRY_COMPARE(expired.size(), 1);
        QCOMPARE(state.userLabel(), QStringLiteral("Ostrel Retail user"));
        QCOMPARE(cards(state),
                 (QStringList{"Sales today=UGX 0", "Transactions=0", "Products=1", "Low stock=0"}));
        QVERIFY(!state.loading());
    }

    // The Sync now button follows the engine from idle on: the first run's "syncing" is not
    // replayed; a later run disables it with the circling arrows; offline crosses the cloud out,
    // and a failed run shows the cloud with a tick, like idle.
    void syncNowButtonFollowsTheEngine() {
        SyncFixture f(unreachable());
        DashboardPageState state;
        wire(state, f);
        QStringList looks;
        connect(&state, &DashboardPageState::syncStateChanged, this,
                [&] { looks << state.syncIcon() + (state.syncEnabled() ? "" : " (disabled)"); });
        QSignalSpy applied(&state, &DashboardPageState::figuresChanged);
        state.start();
        QCOMPARE(state.syncIcon(), QStringLiteral("cloud_done"));
        QTRY_COMPARE(looks, QStringList{"cloud_off"});
        state.refresh();
        QTRY_COMPARE(looks, (QStringList{"cloud_off", "sync (disabled)", "cloud_off"}));
        QTRY_COMPARE(applied.size(), 2);

        CaptureServer broken;
        broken.body = "[]";
        SyncFixture g(QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(broken.port())));
        DashboardPageState other;
        wire(other, g);
        other.start();
        QTRY_COMPARE(other.syncState(), SyncState::failed);
        QCOMPARE(other.syncIcon(), QStringLiteral("cloud_done"));
        QVERIFY(other.syncEnabled());
        QTRY_VERIFY(!other.loading());
    }

    // Two refreshes started together both apply; the pulled one keeps its indicator until it
    // has applied (whichever ends first).
    void overlappingRefreshesBothApply() {
        SyncFixture f(unreachable());
        runTask(f.database.upsertProduct(stockProduct(QStringLiteral("Salt:1:2"), 1)));
        DashboardPageState state;
        wire(state, f);
        QList<bool> refreshingWhenApplied;
        connect(&state, &DashboardPageState::figuresChanged, this,
                [&] { refreshingWhenApplied << state.refreshing(); });
        state.pullToRefresh();
        QVERIFY(state.refreshing());
        state.refresh();
        QTRY_COMPARE(refreshingWhenApplied.size(), 2);
        QTRY_VERIFY(!state.refreshing());
        QVERIFY(refreshingWhenApplied.contains(true));
        QCOMPARE(state.lowStockCount(), 1);
        QVERIFY(!state.loading());
    }

    // The dashboard goes away while its refresh runs: the refresh ends without touching it.
    void refreshOutlivesTheDashboard() {
        SyncFixture f(unreachable());
        runTask(f.database.upsertProduct(stockProduct(QStringLiteral("Salt:1:2"), 1)));
        auto* state = new DashboardPageState;
        wire(*state, f);
        int applied = 0;
        connect(state, &DashboardPageState::figuresChanged, this, [&] { ++applied; });
        // Gone once the synchronisation has ended, while the local read or the server calls run.
        connect(
            &f.sync, &SyncService::states, this,
            [&](SyncState s) {
                if (s != SyncState::syncing) {
                    delete std::exchange(state, nullptr);
                }
            },
            Qt::QueuedConnection);
        state->refresh();
        QTRY_VERIFY(!state);
        QTest::qWait(300);
        QCOMPARE(applied, 0);
    }

    // A database that cannot be read ends the refresh with nothing applied: still loading.
    void localReadFailureAppliesNothing() {
        SyncFixture f(unreachable());
        QFile file(f.folder.filePath(QString::fromLatin1(LocalDatabase::fileName)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        DashboardPageState state;
        wire(state, f);
        QSignalSpy applied(&state, &DashboardPageState::figuresChanged);
        runTask(state.refreshAsync());
        QCOMPARE(applied.size(), 0);
        QVERIFY(state.loading());
        QCOMPARE(cards(state)[2], QStringLiteral("Products=0"));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestDashboardPageState)
#include "tst_dashboard_page_state.moc"
