// The till's sales journal on a real database file: what a checkout records beside its outbox
// operation, the search behind the Sales view, and the bound that never drops a waiting sale.
#include "../pos/pos_fixture.h"
#include "services/journal/sale_journal.h"
#include "services/local_database_sql.h"
#include "test_program.h"

#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {

// A synced journal sale of one line, made `daysAgo` days before now.
salejournal::Entry oldSale(const std::string& id, const std::string& number, int daysAgo,
                           const std::string& productName = "Rice 5 kg") {
    // Whole 24-hour steps back from now, while the search test filters by calendar day. Its ages
    // therefore keep clear of the edges of the date ranges.
    const auto at = std::chrono::system_clock::now() - std::chrono::hours(24) * daysAgo;
    // The payload names its product only by id, so the name a search looks for is passed to
    // `saleEntry` separately. With no outbox operation queued under the same id, the entry counts
    // as synced.
    Json payload{
        {"external_id", id},
        {"items",
         Json::array({Json{{"product_id", "p"}, {"quantity", 1.0}, {"unit_price", 1000.0}}})},
        {"discount", 0},
        {"payment_method", "cash"},
        {"client_created_at", localsql::formatTimestamp(at)},
        {"receipt_number", number}};
    return salejournal::saleEntry(payload, QStringLiteral("cashier"),
                                  {{QStringLiteral("p"), QString::fromStdString(productName)}});
}

// Keeps the order of the rows, so comparing the result also checks how the search sorts.
QStringList receiptNumbers(const std::vector<salejournal::Summary>& rows) {
    QStringList numbers;
    for (const auto& row : rows) {
        numbers << row.receiptNumber;
    }
    return numbers;
}

} // namespace

// Each test starts on its own fixture. The first one records a sale through the real checkout; the
// pruning and search tests write entries straight into the journal so that they can choose their
// age and outbox state.
class TestSaleJournal : public QObject {
    Q_OBJECT

private slots:
    // The journal entry is the queued operation as queued: same id, payload and receipt number,
    // the lines with the names sold under, the total by the money rule.
    void checkoutRecordsTheSaleBesideItsOperation() {
        PosFixture f({PosFixture::product("a", "Apples", 1000, 5),
                      PosFixture::product("b", "Bread", 2500.5, 5)});
        f.tap("a", 2);
        f.tap("b");
        runTask(f.state.checkoutAsync());
        const Json queued = f.queuedPayload();
        const auto rows = f.query("SELECT * FROM sale_journal");
        QCOMPARE(rows.size(), size_t(1));
        const Json& row = rows.front();
        QCOMPARE(row["id"], queued["external_id"]);
        QCOMPARE(row["kind"], "sale");
        QCOMPARE(row["receipt_number"], queued["receipt_number"]);
        QCOMPARE(row["created_at"], queued["client_created_at"]);
        // 2 x 1000 + 2500.5 = 4500.5, rounded to whole money as 4501. The unit price itself keeps
        // its half in the line below.
        QCOMPARE(row["total"], 4501.0);
        // A plain sale refers to no earlier entry.
        QVERIFY(row["original_id"].is_null());
        // The column holds text, so it is parsed before it is compared with the queued payload.
        QCOMPARE(Json::parse(row["payload"].get<std::string>()), queued);
        // Sorted by line number because the checks below go by index, and SQL promises no order
        // without it.
        const auto lines = f.query("SELECT line, product_id, name, quantity, unit_price, discount "
                                   "FROM sale_journal_lines ORDER BY line");
        QCOMPARE(lines.size(), size_t(2));
        QCOMPARE(lines[0]["name"], "Apples");
        QCOMPARE(lines[0]["quantity"], 2.0);
        QCOMPARE(lines[1]["name"], "Bread");
        QCOMPARE(lines[1]["unit_price"], 2500.5);
        QCOMPARE(lines[1]["discount"], 0.0);
    }

    // Tenders and discounts are read from whatever the payload holds.
    void totalFollowsDiscountsAndNeverGoesBelowZero_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<double>("total");
        QTest::newRow("plain") << R"({"items":[{"quantity":2.0,"unit_price":1000.0}],"discount":0})"
                               << 2000.0;
        QTest::newRow("line and sale discount")
            << R"({"items":[{"quantity":3.0,"unit_price":999.5,"discount":500.25},)"
               R"({"quantity":1.0,"unit_price":100.0}],"discount":100.0})"
            << 2498.0; // 2998.5 - 500.25 + 100 - 100 = 2498.25
        // A half goes up, 10.5 to 11, where rounding to the even neighbour would give 10. The
        // payload also leaves out the sale's discount, which then counts as 0.
        QTest::newRow("half rounds away")
            << R"({"items":[{"quantity":1.0,"unit_price":10.5}]})" << 11.0;
        // 100 - 250 = -150, which is held at 0.
        QTest::newRow("discount above the lines")
            << R"({"items":[{"quantity":1.0,"unit_price":100.0}],"discount":250.0})" << 0.0;
    }
    void totalFollowsDiscountsAndNeverGoesBelowZero() {
        QFETCH(QString, payload);
        QFETCH(double, total);
        QCOMPARE(salejournal::saleTotal(Json::parse(payload.toStdString())), total);
    }

    // Older than the bound and synced: gone with its lines. Older but still in the outbox (also
    // refused there): kept. A shorter bound from the setting takes more.
    void pruningKeepsTheBoundAndEveryWaitingSale() {
        PosFixture f(std::vector<Json>{});
        DatabaseBatch batch;
        for (const auto& entry :
             {oldSale("synced-old", "T1-000001", 100), oldSale("waiting-old", "T1-000002", 120),
              oldSale("refused-old", "T1-000003", 95), oldSale("synced-recent", "T1-000004", 20)}) {
            batch.recordInJournal(entry);
        }
        // The operation ids equal the journal ids, and that match is what marks an entry as
        // waiting. The payloads can stay empty because pruning depends on the id alone.
        batch.queueOperation(QStringLiteral("waiting-old"), QStringLiteral("sale.create"), {});
        batch.queueOperation(QStringLiteral("refused-old"), QStringLiteral("sale.create"), {});
        // A failed operation stays in the outbox, so its sale is still kept from pruning.
        batch.markOperationFailed(QStringLiteral("refused-old"), QStringLiteral("no"));
        runTask(f.database.transaction(std::move(batch)));

        // Both prunes use the same moment, so only the changed setting can explain the different
        // results.
        const auto now = std::chrono::system_clock::now();
        // No setting is stored yet, so the default bound applies. It must lie between 20 and 100
        // days for the expected result: the synced sale of 100 days goes and the one of 20 days
        // stays.
        runTask(salejournal::prune(&f.database, now));
        const auto kept = [&f] {
            QStringList ids;
            for (const auto& row : f.query("SELECT id FROM sale_journal ORDER BY id")) {
                ids << QString::fromStdString(row["id"].get<std::string>());
            }
            return ids;
        };
        // Listed by id, as the query sorts them, not by age. The two unsynced sales are 95 and 120
        // days old and stay.
        QCOMPARE(kept(), QStringList({"refused-old", "synced-recent", "waiting-old"}));
        // Each entry has exactly one line, so the count of lines must equal the count of entries
        // kept. A higher number would mean that lines were left behind by a pruned sale.
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM sale_journal_lines").front()["n"], 3);

        // With 10 days the synced sale of 20 days is now too old as well, while the unsynced ones
        // stay however short the bound is.
        runTask(f.database.setSetting(QString::fromLatin1(salejournal::keepDaysKey), "10"));
        runTask(salejournal::prune(&f.database, now));
        QCOMPARE(kept(), QStringList({"refused-old", "waiting-old"}));
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM sale_journal_lines").front()["n"], 2);
    }

    // The rows search three sales: T1-000003 of 30 days ago, T1-000020 of 7 days ago and T1-000100
    // of today. Empty text leaves a filter out.
    void searchFindsByNumberProductAndDate_data() {
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("fromDaysAgo"); // -1: open
        QTest::addColumn<int>("toDaysAgo");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("all, newest first")
            << ""
            << "" << -1 << -1 << QStringList{"T1-000100", "T1-000020", "T1-000003"};
        // The text may stand anywhere in the number: 0002 is found inside T1-000020 and in neither
        // of the others.
        QTest::newRow("part of a number") << "0002"
                                          << "" << -1 << -1 << QStringList{"T1-000020"};
        QTest::newRow("product, any case")
            << ""
            << "SUGAR" << -1 << -1 << QStringList{"T1-000100", "T1-000003"};
        QTest::newRow("percent is a plain character")
            << ""
            << "50%" << -1 << -1 << QStringList{"T1-000003"};
        // As an SQL wildcard the underscore would match any single character and so find all three
        // sales. No product name holds a real one, so nothing is found.
        QTest::newRow("underscore is a plain character") << ""
                                                         << "_" << -1 << -1 << QStringList{};
        // From 10 to 5 days ago takes in the sale of 7 days and leaves out those of 30 days and of
        // today.
        QTest::newRow("dates, both days included") << ""
                                                   << "" << 10 << 5 << QStringList{"T1-000020"};
        // The filters narrow each other: T1 fits all three numbers, sugar fits two names, and the
        // last three days drop the sale of 30 days ago.
        QTest::newRow("all filters at once") << "T1"
                                             << "sugar" << 3 << 0 << QStringList{"T1-000100"};
    }
    void searchFindsByNumberProductAndDate() {
        QFETCH(QString, receipt);
        QFETCH(QString, product);
        QFETCH(int, fromDaysAgo);
        QFETCH(int, toDaysAgo);
        QFETCH(QStringList, found);
        PosFixture f(std::vector<Json>{});
        DatabaseBatch batch;
        // Recorded from oldest to newest, so the newest-first result cannot come from the order of
        // insertion.
        batch.recordInJournal(oldSale("a", "T1-000003", 30, "Sugar 50% off"));
        batch.recordInJournal(oldSale("b", "T1-000020", 7, "Rice 5 kg"));
        batch.recordInJournal(oldSale("c", "T1-000100", 0, "Brown sugar"));
        runTask(f.database.transaction(std::move(batch)));
        salejournal::Query query;
        query.receipt = receipt;
        query.product = product;
        const QDate today = QDate::currentDate();
        // A null date leaves that side of the range open. The test is for below 0 because 0 is a
        // real value, meaning today.
        query.from = fromDaysAgo < 0 ? QDate() : today.addDays(-fromDaysAgo);
        query.to = toDaysAgo < 0 ? QDate() : today.addDays(-toDaysAgo);
        QCOMPARE(receiptNumbers(runTask(salejournal::search(f.database, query))), found);
    }

    // Whether the server has it: in the outbox waiting, refused with the server's reason, or gone
    // from the outbox (synced).
    void searchTellsTheSyncState() {
        PosFixture f(std::vector<Json>{});
        DatabaseBatch batch;
        batch.recordInJournal(oldSale("synced", "T1-000001", 2));
        batch.recordInJournal(oldSale("waiting", "T1-000002", 1));
        batch.recordInJournal(oldSale("refused", "T1-000003", 0));
        // Only two of the three sales get an operation under their id. The one without counts as
        // synced, since an operation leaves the outbox once the server has it.
        batch.queueOperation(QStringLiteral("waiting"), QStringLiteral("sale.create"), {});
        batch.queueOperation(QStringLiteral("refused"), QStringLiteral("sale.create"), {});
        batch.markOperationFailed(QStringLiteral("refused"), QStringLiteral("unknown product p"));
        runTask(f.database.transaction(std::move(batch)));
        // An empty query finds everything, newest first, so the ages of 0, 1 and 2 days fix the
        // order as refused, waiting, synced.
        const auto rows = runTask(salejournal::search(f.database, {}));
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[0].syncState, salejournal::SyncState::Refused);
        // The reason is the text given to `markOperationFailed`, carried unchanged into the search
        // result.
        QCOMPARE(rows[0].syncError, QStringLiteral("unknown product p"));
        QCOMPARE(rows[1].syncState, salejournal::SyncState::Waiting);
        QCOMPARE(rows[2].syncState, salejournal::SyncState::Synced);
        QCOMPARE(rows[2].cashier, QStringLiteral("cashier"));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestSaleJournal)
#include "tst_sale_journal.moc"
