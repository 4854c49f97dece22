// Backups taken while tills push sales, and restoring one.

#include "https_api.h"
#include "server_command.h"
#include "stand_in_server.h"
#include "test_program.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace {

// The till thread sends these 500 sales two to a request, so 250 requests, while the main thread
// takes backups and counts the sales in them. The opening stock leaves room: after the whole push
// each product still stands at 100000 - 500 = 99500.
constexpr int salesPushed = 500;
constexpr int salesPerPush = 2;
constexpr double backupOpeningStock = 100000;

// A sale of one each of two products, so a half-recorded sale would show.
Json twoLineSale(const std::string& id, const std::string& first, const std::string& second) {
    Json operation = saleOperation(id, first, 1, 100);
    operation["payload"]["items"].push_back(
        {{"product_id", second}, {"quantity", 1}, {"unit_price", 200}});
    return operation;
}

// The counts start at -1 so that a file which could not be opened does not pass for a backup with
// no sales. A query that fails inside an opened file leaves an empty text, which converts to 0.
struct BackupContent {
    QString integrity;
    qint64 sales = -1;
    qint64 saleLines = -1;
    double firstStock = 0;
    double secondStock = 0;
};

// Opens the file read-only, so looking at a backup neither creates nor alters it. The SKUs go into
// the SQL as they are and so must not contain a quote. The restore test uses the same function on
// the data folder's own database.
BackupContent readBackup(const QString& path, const std::string& firstSku,
                         const std::string& secondSku) {
    BackupContent content;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(qPrintable(path), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return content;
    }
    // Gives the first column of the first row as text, or an empty string when the statement does
    // not compile or has no row. The text belongs to the statement, so it is copied before the
    // finalize.
    auto value = [db](const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        QString result;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return result;
    };
    content.integrity = value("PRAGMA integrity_check");
    content.sales =
        value("SELECT COUNT(*) FROM sales WHERE external_id LIKE 'push-%'").toLongLong();
    content.saleLines = value("SELECT COUNT(*) FROM sale_items JOIN sales ON sales.id = sale_id "
                              "WHERE external_id LIKE 'push-%'")
                            .toLongLong();
    content.firstStock =
        value("SELECT stock_quantity FROM products WHERE sku = '" + firstSku + "'").toDouble();
    content.secondStock =
        value("SELECT stock_quantity FROM products WHERE sku = '" + secondSku + "'").toDouble();
    sqlite3_close(db);
    return content;
}

} // namespace

// The tests run in the order they are declared and the second needs the first: it restores
// midPushBackup and looks up firstProductId, both set while the sales arrive.
class ServerBackupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(server.start()); }

    // Backups taken again and again while 500 sales arrive: each one opens, is sound and holds
    // whole sales only (every sale with both its lines, stock matching the sales it holds).
    void backupDuringPushesHoldsWholeSales() {
        HttpsApi api(server.port());
        std::string token = api.login("cashier", "cashier123");
        std::string first =
            api.post("/api/v1/products", newProductBody("BK-1", backupOpeningStock), token).json["id"];
        std::string second =
            api.post("/api/v1/products", newProductBody("BK-2", backupOpeningStock), token).json["id"];

        firstProductId = first;
        std::atomic<bool> pushing{true};
        // The till thread counts what went wrong; the count is compared on the main thread once
        // the till thread has ended.
        std::atomic<int> failures{0};
        std::thread till([&] {
            HttpsApi own(server.port());
            for (int sale = 0; sale < salesPushed; sale += salesPerPush) {
                Json operations = Json::array();
                for (int i = sale; i < sale + salesPerPush; ++i)
                    operations.push_back(twoLineSale("push-" + std::to_string(i), first, second));
                Reply reply = own.post("/api/v1/sync/push", {{"operations", operations}}, token);
                for (const Json& result : reply.json["results"])
                    failures += result["status"] != "accepted";
                failures += reply.status != 200;
            }
            pushing = false;
        });

        QList<qint64> counts;
        int taken = 0;
        // The second condition guarantees one backup even if the push is over before the loop
        // starts.
        while (pushing || taken == 0) {
            const QString file = scratch.filePath(QStringLiteral("backup-%1.db").arg(taken++));
            CommandRun run = runServerCommand({"backup", file, "--data", server.dataFolder()});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            BackupContent content = readBackup(file, "BK-1", "BK-2");
            QCOMPARE(content.integrity, QStringLiteral("ok"));
            // With 120 sales in the backup there must be 240 lines and 99880 left of both
            // products; a sale caught halfway would break one of these equations.
            QCOMPARE(content.saleLines, 2 * content.sales);
            QCOMPARE(content.firstStock, backupOpeningStock - content.sales);
            QCOMPARE(content.secondStock, backupOpeningStock - content.sales);
            counts << content.sales;
            // Neither empty nor complete, so restoring it visibly takes sales away. A later match
            // replaces an earlier one.
            if (content.sales > 0 && content.sales < salesPushed)
                midPushBackup = file;
        }
        till.join();
        QCOMPARE(failures.load(), 0);
        qInfo() << "sales held by the backups taken during the push:" << counts;
        QVERIFY2(!midPushBackup.isEmpty(), "no backup was taken while the sales arrived");
        QVERIFY(!QFile::exists(midPushBackup + ".partial"));
        // In Qt's permission flags these bits are read, write and execute for group and others, so
        // the backup must be open to its owner alone.
        QCOMPARE((QFile::permissions(midPushBackup) & 0x0077).toInt(), 0);
    }

    // Restoring brings the data folder back to the backup; a file that is not a backup changes
    // nothing.
    void restoreBringsTheBackupBack() {
        QVERIFY(!midPushBackup.isEmpty());
        const qint64 held = readBackup(midPushBackup, "BK-1", "BK-2").sales;
        // Read before the server stops and the restore runs: this is the position of a till that
        // has seen the whole push.
        const std::int64_t tillCursor = lastCursor();
        QVERIFY(server.stop());

        const QString notABackup = scratch.filePath("notes.txt");
        QFile notes(notABackup);
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("not a database") > 0);
        notes.close();
        const QStringList data{"--data", server.dataFolder()};
        CommandRun refused = runServerCommand(QStringList{"restore", notABackup} + data);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("nothing restored"), qPrintable(refused.err));
        const QString database = server.dataFolder() + "/ostrel.db";
        // The refused restore must leave the 500 sales in place, which is more than the backup
        // holds.
        QCOMPARE(readBackup(database, "BK-1", "BK-2").sales, salesPushed);

        CommandRun restored = runServerCommand(QStringList{"restore", midPushBackup} + data);
        QVERIFY2(restored.exitCode == 0, qPrintable(restored.err));
        QVERIFY(server.start());
        HttpsApi api(server.port());
        std::string token = api.login("cashier", "cashier123");
        QVERIFY(!token.empty());
        BackupContent now = readBackup(database, "BK-1", "BK-2");
        QCOMPARE(now.sales, held);
        QCOMPARE(now.integrity, QStringLiteral("ok"));
        Reply product = api.get("/api/v1/products/" + firstProductId, token);
        QCOMPARE(product.status, 200);
        QCOMPARE(product.json["stock_quantity"].get<double>(), backupOpeningStock - held);

        // A till that pulled the feed before the restore learns the restored stock from where it
        // stopped, and what changes next is not hidden behind cursors it has already passed.
        Reply pull = api.get("/api/v1/sync/pull?after=" + std::to_string(tillCursor), token);
        // Stays empty if no event names the product, which fails the comparison; with several such
        // events the last one counts.
        std::optional<double> announced;
        for (const Json& event : pull.json["events"])
            if (event["payload"]["id"] == firstProductId)
                announced = event["payload"]["stock_quantity"].get<double>();
        QCOMPARE(announced, std::optional<double>(backupOpeningStock - held));
        api.post("/api/v1/sync/push",
                 {{"operations",
                   Json::array({twoLineSale("after-restore", firstProductId, firstProductId)})}},
                 token);
        // The new sale must lie beyond the point where the pull above ended, or a till going on
        // from there would miss it.
        QVERIFY(lastCursor(tillCursor) > pull.json["next_cursor"].get<std::int64_t>());
    }

    void cleanupTestCase() { QVERIFY(server.stop()); }

private:
    // The cursor a till reaches by pulling the whole feed from `after`.
    std::int64_t lastCursor(std::int64_t after = 0) {
        HttpsApi api(server.port());
        std::string token = api.login("viewer", "viewer123");
        // Follows next_cursor page by page until has_more is false or absent. A reply without
        // next_cursor keeps the current position.
        for (;;) {
            Reply pull = api.get("/api/v1/sync/pull?after=" + std::to_string(after), token);
            after = pull.json.value("next_cursor", after);
            if (!pull.json.value("has_more", false))
                return after;
        }
    }

    StandInServer server;
    QTemporaryDir scratch;
    QString midPushBackup;
    std::string firstProductId;
};

OSTREL_TEST_GUILESS_MAIN(ServerBackupTest)
#include "tst_server_backup.moc"
