// The areas follow the local database: its change announcements after each committed write, the
// reload that coalesces them, and the Sell and stock lists updating in place on a real file.
#include "features/coalesced_reload.h"
#include "features/inventory/inventory_page_state.h"
#include "features/pos/pos_page_state.h"
#include "run_task.h"
#include "services/local_database.h"
#include "test_program.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <qcoro/qcorotimer.h>

namespace {

using Json = nlohmann::ordered_json;

Json numberedProduct(int number, double stock) {
    char id[32];
    std::snprintf(id, sizeof id, "p-%06d", number);
    return Json{{"id", id},
                {"name", std::string("Product ") + (id + 2)},
                {"sku", std::string("SKU-") + id},
                {"barcode", nullptr},
                {"selling_price", 1000.0},
                {"cost_price", 800.0},
                {"stock_quantity", stock},
                {"low_stock_level", 2.0},
                {"is_active", true},
                {"version", 1},
                {"updated_at", "2024-05-01T09:30:00Z"}};
}

QCoro::Task<void> sleepFor(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace

class TestFollowLocalChanges : public QObject {
    Q_OBJECT
private slots:
    // A write announces what it committed: the products a batch stores or changes, and whether
    // the outbox moved; a failed write announces nothing.
    void writesAnnounceWhatTheyChanged() {
        QTemporaryDir folder;
        LocalDatabase database(folder.path());
        QSignalSpy products(&database, &LocalDatabase::productsChanged);
        QSignalSpy outbox(&database, &LocalDatabase::outboxChanged);

        runTask(database.upsertProduct(numberedProduct(1, 5)));
        QCOMPARE(products.size(), 1);
        QCOMPARE(products.at(0).at(0).toStringList(), QStringList{QStringLiteral("p-000001")});
        QCOMPARE(outbox.size(), 0);

        DatabaseBatch sale;
        sale.queueOperation(QStringLiteral("op-1"), QStringLiteral("sale.create"), Json::object());
        sale.changeStock(QStringLiteral("p-000001"), -1);
        runTask(database.transaction(std::move(sale)));
        QCOMPARE(products.size(), 2);
        QCOMPARE(products.at(1).at(0).toStringList(), QStringList{QStringLiteral("p-000001")});
        QCOMPARE(outbox.size(), 1);

        runTask(database.setSetting(QStringLiteral("k"), QStringLiteral("v")));
        runTask(database.removeOperation(QStringLiteral("op-1")));
        QCOMPARE(products.size(), 2);
        QCOMPARE(outbox.size(), 2);

        // The same operation id twice: the transaction fails, nothing is announced.
        DatabaseBatch twice;
        twice.queueOperation(QStringLiteral("op-2"), QStringLiteral("sale.create"), Json::object());
        twice.queueOperation(QStringLiteral("op-2"), QStringLiteral("sale.create"), Json::object());
        twice.changeStock(QStringLiteral("p-000001"), -1);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, runTask(database.transaction(std::move(twice))));
        QCOMPARE(products.size(), 2);
        QCOMPARE(outbox.size(), 2);
    }

    // However many changes arrive during a reload, exactly one more follows it; a failing
    // reload does not stop the next one.
    void reloadsCoalesce() {
        int runs = 0;
        bool fail = true;
        CoalescedReload reload([&]() -> QCoro::Task<void> {
            ++runs;
            co_await sleepFor(50);
            if (std::exchange(fail, false)) {
                throw std::runtime_error("read failed");
            }
        });
        QSignalSpy ran(&reload, &CoalescedReload::ran);
        reload.request();
        QCOMPARE(runs, 1);
        for (int i = 0; i < 20; ++i) {
            reload.request();
        }
        QTRY_COMPARE(ran.size(), 2);
        QTest::qWait(CoalescedReload::defaultSpacingMs * 2);
        QCOMPARE(runs, 2);
        reload.request();
        QTRY_COMPARE(runs, 3);
        QTRY_COMPARE(ran.size(), 3); // the run refers to this test's locals until it ends
    }

    // A screen that reads at once after its own write is not read again for that write's
    // announcement, whether the announcement comes before or during its read; a change made
    // after the read started is read again.
    void ownReadAnswersItsAnnouncement_data() {
        QTest::addColumn<bool>("announcedFirst");
        QTest::newRow("announced during the read") << false;
        QTest::newRow("announced before the read") << true;
    }

    void ownReadAnswersItsAnnouncement() {
        QFETCH(bool, announcedFirst);
        quint64 changes = 0;
        int runs = 0;
        CoalescedReload reload([&]() -> QCoro::Task<void> {
            ++runs;
            co_await sleepFor(30);
        });
        reload.setChangeCount([&] { return changes; });
        QSignalSpy ran(&reload, &CoalescedReload::ran);

        ++changes; // a write has committed; its announcement is on its way
        QMetaObject::invokeMethod(&reload, &CoalescedReload::request, Qt::QueuedConnection);
        if (announcedFirst) {
            QCoreApplication::processEvents();
            QVERIFY(reload.isRunning());
        }
        runTask(reload.runNow());
        QTest::qWait(CoalescedReload::defaultSpacingMs * 2);
        QCOMPARE(runs, 1);

        ++changes;
        reload.request();
        QTRY_COMPARE(ran.size(), 2);
        QCOMPARE(runs, 2);
    }

    // With 45,000 products listed, a pull page that changes 500 of them shows in the open Sell
    // grid and stock list without a gesture, row by row: no reset, so both keep their place.
    void openListsFollowAPullInPlace() {
        QTemporaryDir folder;
        LocalDatabase database(folder.path());
        constexpr int catalogue = 45000;
        DatabaseBatch initial;
        for (int i = 0; i < catalogue; ++i) {
            initial.upsertProduct(numberedProduct(i, 10));
        }
        runTask(database.transaction(std::move(initial)));

        PosPageState pos;
        InventoryPageState inventory;
        pos.setDatabase(&database);
        inventory.setDatabase(&database);
        pos.start();
        inventory.start();
        QTRY_COMPARE_WITH_TIMEOUT(pos.products()->count(), catalogue, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(inventory.visibleProducts()->count(), catalogue, 20000);
        inventory.setSearchText(QStringLiteral("Product 00"));
        QTRY_COMPARE_WITH_TIMEOUT(inventory.visibleProducts()->count(), 10000, 20000);

        QSignalSpy posResets(pos.products(), &QAbstractItemModel::modelReset);
        QSignalSpy posChanges(pos.products(), &QAbstractItemModel::dataChanged);
        QSignalSpy inventoryResets(inventory.visibleProducts(), &QAbstractItemModel::modelReset);
        QSignalSpy inventoryChanges(inventory.visibleProducts(), &QAbstractItemModel::dataChanged);
        DatabaseBatch page;
        for (int i = 0; i < 500; ++i) {
            Json changed = numberedProduct(i * 7, 3);
            changed["version"] = 2;
            page.upsertProduct(changed);
        }
        page.setSetting(QStringLiteral("sync_cursor"), QStringLiteral("500"));
        runTask(database.transaction(std::move(page)));

        const auto stockOf = [](ProductListModel* model, const QString& id) {
            const int row = model->indexOfId(id);
            return row < 0 ? -1.0 : model->at(row).stockQuantity;
        };
        const QString lastChanged = QStringLiteral("p-003493");
        QTRY_COMPARE_WITH_TIMEOUT(stockOf(pos.products(), lastChanged), 3.0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(stockOf(inventory.visibleProducts(), lastChanged), 3.0, 20000);
        QCOMPARE(stockOf(pos.products(), QStringLiteral("p-003494")), 10.0);
        QCOMPARE(inventory.searchText(), QStringLiteral("Product 00"));
        QCOMPARE(inventory.visibleProducts()->count(), 10000);
        QCOMPARE(posResets.size(), 0);
        QCOMPARE(inventoryResets.size(), 0);
        QVERIFY(posChanges.size() > 0);
        QVERIFY(inventoryChanges.size() > 0);
    }
};

OSTREL_TEST_MAIN(TestFollowLocalChanges)
#include "tst_follow_local_changes.moc"
