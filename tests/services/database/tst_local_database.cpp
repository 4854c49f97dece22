// The local database on a real file: search semantics, the active flag, replace semantics, the
// outbox order and failure bookkeeping, transactions, the till's receipt numbers, and the one
// connection.
#include "json_qtest.h"
#include "run_task.h"
#include "services/in_order_future.h"
#include "services/local_database.h"
#include "services/local_database_sql.h"
#include "test_program.h"

#include <QDir>
#include <QPromise>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {

Json product(const std::string& id, const std::string& name, const std::string& sku,
             const Json& barcode, const Json& isActive = true) {
    return Json{{"id", id},
                {"name", name},
                {"sku", sku},
                {"barcode", barcode},
                {"selling_price", 1500.0},
                {"cost_price", 1000.0},
                {"stock_quantity", 12.5},
                {"low_stock_level", 3},
                {"is_active", isActive},
                {"version", 4},
                {"updated_at", "2024-05-01T09:30:00Z"}};
}

// Rows of any SQL run on the database's own connection.
std::vector<Json> rawQuery(LocalDatabase& db, const std::string& sql) {
    DatabaseWorker* worker = runTask(db.instance());
    return runTask(worker->run([sql](SqliteConnection& c) { return c.query({sql, {}}); }));
}

QStringList names(const std::vector<Json>& rows) {
    QStringList out;
    for (const auto& row : rows) {
        out << QString::fromStdString(row["name"].get<std::string>());
    }
    return out;
}

// How many descriptors of this process are open on `path` (each connection holds one).
int openDescriptors(const QString& path) {
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == QFileInfo(path).absoluteFilePath()) {
            ++count;
        }
    }
    return count;
}

} // namespace

class TestLocalDatabase : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<LocalDatabase>(m_dir->path());
    }
    void cleanup() {
        m_db.reset();
        m_dir.reset();
    }

    void newFileHasTheSchemaAndReopensUnchanged() {
        QVERIFY(!QFile::exists(m_db->filePath()));
        QCOMPARE(runTask(m_db->pendingOperationCount()), qint64(0));
        QCOMPARE(QFileInfo(m_db->filePath()).fileName(), QStringLiteral("vemo_pos.db"));
        QCOMPARE(rawQuery(*m_db, "PRAGMA user_version").front()["user_version"], 1);
        QCOMPARE(rawQuery(*m_db, "PRAGMA journal_mode").front()["journal_mode"], "wal");
        QCOMPARE(rawQuery(*m_db, "PRAGMA synchronous").front()["synchronous"], 2); // FULL
        const auto objects = rawQuery(*m_db, "SELECT type, name FROM sqlite_master ORDER BY rowid");
        QStringList found;
        for (const auto& o : objects) {
            found << QString::fromStdString(o["type"].get<std::string>() + " " +
                                            o["name"].get<std::string>());
        }
        // Only the primary keys' own indexes besides the three tables, then the till's drawer
        // journal, the index of the lists' order, the server each operation was made for, the
        // parked carts, the sales journal and the shifts.
        QCOMPARE(found, QStringList({"table products",
                                     "index sqlite_autoindex_products_1",
                                     "table outbox",
                                     "index sqlite_autoindex_outbox_1",
                                     "table settings",
                                     "index sqlite_autoindex_settings_1",
                                     "table drawer_journal",
                                     "index products_active_by_name",
                                     "table outbox_server",
                                     "index sqlite_autoindex_outbox_server_1",
                                     "table parked_carts",
                                     "index sqlite_autoindex_parked_carts_1",
                                     "table sale_journal",
                                     "index sqlite_autoindex_sale_journal_1",
                                     "index sale_journal_by_time",
                                     "table sale_journal_lines",
                                     "index sqlite_autoindex_sale_journal_lines_1",
                                     "table shifts",
                                     "index sqlite_autoindex_shifts_1",
                                     "index shifts_one_open",
                                     "table shift_cash_movements",
                                     "index sqlite_autoindex_shift_cash_movements_1"}));
        QStringList columns;
        for (const auto& c : rawQuery(*m_db, "PRAGMA table_info(outbox)")) {
            columns << QString::fromStdString(c["name"].get<std::string>());
        }
        QCOMPARE(columns, QStringList({"operation_id", "operation_type", "payload_json",
                                       "client_timestamp", "attempts", "last_error"}));

        runTask(m_db->setSetting("sync_cursor", "41"));
        m_db = std::make_unique<LocalDatabase>(m_dir->path());
        QCOMPARE(runTask(m_db->setting("sync_cursor")), std::optional<QString>("41"));
    }

    // A file made before the journal and the name index existed gains both when opened; its data
    // and version stay, and a list read then walks the index instead of sorting.
    void olderFileGainsTheDrawerJournalAndTheNameIndex() {
        runTask(m_db->setSetting("sync_cursor", "7"));
        rawQuery(*m_db, "DROP TABLE drawer_journal");
        rawQuery(*m_db, "DROP INDEX products_active_by_name");
        m_db = std::make_unique<LocalDatabase>(m_dir->path());
        QCOMPARE(rawQuery(*m_db, "SELECT COUNT(*) AS n FROM drawer_journal").front()["n"], 0);
        QString plan;
        for (const auto& step :
             rawQuery(*m_db, "EXPLAIN QUERY PLAN " + localsql::activeProducts({}).sql)) {
            plan += QString::fromStdString(step["detail"].get<std::string>()) + '\n';
        }
        QVERIFY2(plan.contains("products_active_by_name") && !plan.contains("TEMP B-TREE"),
                 qPrintable(plan));
        QCOMPARE(rawQuery(*m_db, "PRAGMA user_version").front()["user_version"], 1);
        QCOMPARE(runTask(m_db->setting("sync_cursor")), std::optional<QString>("7"));
    }

    void search_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // Ordered by name as SQLite compares texts (capitals first).
        const QStringList allActive{"Apple Juice", "Banana", "Cotton 100%", "apple pie"};
        QTest::newRow("empty") << "" << allActive;
        QTest::newRow("spaces only") << "   " << allActive;
        QTest::newRow("any case, inactive left out")
            << "APPLE" << QStringList{"Apple Juice", "apple pie"};
        QTest::newRow("trimmed") << "  juice " << QStringList{"Apple Juice"};
        QTest::newRow("sku, null barcode") << "pie-7" << QStringList{"apple pie"};
        QTest::newRow("barcode") << "777" << QStringList{"Banana"};
        QTest::newRow("_ is a wildcard") << "e_p" << QStringList{"apple pie"};
        QTest::newRow("% is a wildcard") << "A%J" << QStringList{"Apple Juice"};
        QTest::newRow("% alone") << "%" << allActive;
        QTest::newRow("only an inactive match") << "Cider" << QStringList{};
    }

    void search() {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        runTask(m_db->upsertProduct(product("p1", "Apple Juice", "AJ-001", "5000112")));
        runTask(m_db->upsertProduct(product("p2", "apple pie", "PIE-7", nullptr)));
        runTask(m_db->upsertProduct(product("p3", "Banana", "BN-01", "777")));
        runTask(m_db->upsertProduct(product("p4", "Cotton 100%", "CT-9", nullptr)));
        runTask(m_db->upsertProduct(product("p5", "Apple Cider", "AC-1", "999", false)));
        QCOMPARE(names(runTask(m_db->products(search))), expected);
        // The typed rows of the lists: the same rows in the same order, every column the same.
        const auto maps = runTask(m_db->products(search));
        const auto typed = runTask(m_db->productRows(search));
        QCOMPARE(typed.size(), maps.size());
        for (size_t i = 0; i < typed.size(); ++i) {
            const ProductRow& r = typed[i];
            const Json& m = maps[i];
            QCOMPARE(r.id.toStdString(), m["id"].get<std::string>());
            QCOMPARE(r.name.toStdString(), m["name"].get<std::string>());
            QCOMPARE(r.sku.toStdString(), m["sku"].get<std::string>());
            QCOMPARE(r.barcode.has_value(), !m["barcode"].is_null());
            if (r.barcode) {
                QCOMPARE(r.barcode->toStdString(), m["barcode"].get<std::string>());
            }
            QCOMPARE(r.sellingPrice, m["selling_price"].get<double>());
            QCOMPARE(r.costPrice, m["cost_price"].get<double>());
            QCOMPARE(r.stockQuantity, m["stock_quantity"].get<double>());
            QCOMPARE(r.lowStockLevel, m["low_stock_level"].get<double>());
            QCOMPARE(r.isActive, true);
            QCOMPARE(r.version, m["version"].get<qint64>());
            QCOMPARE(r.updatedAt.toStdString(), m["updated_at"].get<std::string>());
        }
    }

    // A non-ASCII name and an integer written into a REAL column still read as the stored values.
    void productRowsReadTextAndNumbersAsStored() {
        Json tea = product("p1", "Chai \xc3\xa9pic\xc3\xa9 \xe2\x80\x94 500 g", "T-1", "0042");
        tea["selling_price"] = 12000; // an integer: the REAL column stores 12000.0
        tea["stock_quantity"] = -0.5;
        runTask(m_db->upsertProduct(tea));
        const auto rows = runTask(m_db->productRows());
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows.front().name,
                 QString::fromUtf8("Chai \xc3\xa9pic\xc3\xa9 \xe2\x80\x94 500 g"));
        QCOMPARE(rows.front().barcode, std::optional<QString>(QStringLiteral("0042")));
        QCOMPARE(rows.front().sellingPrice, 12000.0);
        QCOMPARE(rows.front().stockQuantity, -0.5);
    }

    // A sale lowers the stored stock and raises the stored version, whatever the caller last read;
    // the other columns stay.
    void changeStockWorksOnTheStoredRow() {
        runTask(m_db->upsertProduct(product("p1", "Tea", "T-1", "123")));
        Json pulled = product("p1", "Tea", "T-1", "123");
        pulled["stock_quantity"] = 20.0;
        pulled["version"] = 7;
        runTask(m_db->upsertProduct(pulled)); // a pull after the caller read 12.5 / 4

        DatabaseBatch sale;
        sale.changeStock("p1", -2.5);
        sale.changeStock("unknown", -1); // no row: nothing to lower, no failure
        runTask(m_db->transaction(std::move(sale)));
        const auto row = runTask(m_db->products()).front();
        QCOMPARE(row["stock_quantity"], 17.5);
        QCOMPARE(row["version"], 8);
        QCOMPARE(row["is_active"], 1);
        QCOMPARE(row["barcode"], "123");
        QCOMPARE(row["updated_at"], "2024-05-01T09:30:00Z");
        QCOMPARE(runTask(m_db->products()).size(), size_t(1));

        // Read back by id, active or not; unknown ids and no ids give no rows.
        Json inactive = product("p2", "Milk", "M-1", nullptr, false);
        runTask(m_db->upsertProduct(inactive));
        const auto byId = runTask(m_db->productRowsWithIds({"p2", "p1", "unknown"}));
        QCOMPARE(byId.size(), size_t(2));
        for (const ProductRow& r : byId) {
            QCOMPARE(r.isActive, r.id == "p1");
            QCOMPARE(r.stockQuantity, r.id == "p1" ? 17.5 : 12.5);
        }
        QVERIFY(runTask(m_db->productRowsWithIds({})).empty());
    }

    void activeFlagIsCoerced_data() {
        QTest::addColumn<QString>("value"); // JSON text; empty: the key is missing
        QTest::addColumn<int>("stored");
        QTest::newRow("true") << "true" << 1;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("1.0") << "1.0" << 1;
        QTest::newRow("false") << "false" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("2") << "2" << 0;
        QTest::newRow("text 1") << "\"1\"" << 0;
        QTest::newRow("text true") << "\"true\"" << 0;
        QTest::newRow("null") << "null" << 0;
        QTest::newRow("missing") << "" << 0;
    }

    void activeFlagIsCoerced() {
        QFETCH(QString, value);
        QFETCH(int, stored);
        Json record = product("p1", "Tea", "T-1", nullptr);
        if (value.isEmpty()) {
            record.erase("is_active");
        } else {
            record["is_active"] = Json::parse(value.toStdString());
        }
        runTask(m_db->upsertProduct(record));
        const auto rows = rawQuery(*m_db, "SELECT is_active FROM products WHERE id = 'p1'");
        QCOMPARE(rows.size(), size_t(1)); // an inactive product keeps its row
        QCOMPARE(rows.front()["is_active"].get<int>(), stored);
        QCOMPARE(runTask(m_db->products()).size(), size_t(stored));
    }

    void upsertReplacesTheWholeRow() {
        Json server = product("p1", "Tea", "T-1", "123");
        server["category"] = "drinks"; // not a column: ignored
        runTask(m_db->upsertProduct(server));

        // A stored row (is_active the number 1) written back with a lower stock stays listed.
        Json row = runTask(m_db->products()).front();
        QCOMPARE(row["selling_price"], 1500.0);
        QVERIFY(row["low_stock_level"].is_number_float());
        QVERIFY(!row.contains("category"));
        row["stock_quantity"] = 10.5;
        row["version"] = 5;
        runTask(m_db->upsertProduct(row));
        row = runTask(m_db->products()).front();
        QCOMPARE(row["stock_quantity"], 10.5);
        QCOMPARE(row["version"], 5);

        // A record without the barcode replaces the row: the barcode becomes null.
        Json withoutBarcode = product("p1", "Green Tea", "T-1", nullptr);
        withoutBarcode.erase("barcode");
        runTask(m_db->upsertProduct(withoutBarcode));
        const auto rows = runTask(m_db->products());
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows.front()["name"], "Green Tea");
        QVERIFY(rows.front()["barcode"].is_null());

        // A missing NOT NULL column is SQLite's error, and the stored row stays.
        Json noName = product("p1", "x", "T-1", nullptr);
        noName.erase("name");
        try {
            runTask(m_db->upsertProduct(noName));
            QFAIL("expected a DatabaseError");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message() == "NOT NULL constraint failed: products.name", e.what());
            QVERIFY(QString(e.what()).contains("NOT NULL constraint failed"));
        }
        QCOMPARE(names(runTask(m_db->products())), QStringList{"Green Tea"});
    }

    void recordsOfOneBatchMayHoldDifferentColumns() {
        // As a pulled page: the upsert's shape changes from record to record and back.
        Json withoutBarcode = product("p2", "Milk", "M-1", nullptr);
        withoutBarcode.erase("barcode");
        DatabaseBatch page;
        page.upsertProduct(product("p1", "Tea", "T-1", "111"));
        page.upsertProduct(withoutBarcode);
        page.upsertProduct(product("p3", "Salt", "S-1", Json{{"ean", "333"}})); // stored as text
        page.upsertProduct(product("p4", "Rice", "R-1", "444", 1));
        runTask(m_db->transaction(std::move(page)));
        const auto rows = rawQuery(
            *m_db, "SELECT id, name, barcode, is_active, version FROM products ORDER BY id");
        auto row = [](const char* id, const char* name, const Json& barcode) {
            return Json{
                {"id", id}, {"name", name}, {"barcode", barcode}, {"is_active", 1}, {"version", 4}};
        };
        QCOMPARE(Json(rows),
                 Json::array({row("p1", "Tea", "111"), row("p2", "Milk", nullptr),
                              row("p3", "Salt", "{\"ean\":\"333\"}"), row("p4", "Rice", "444")}));
    }

    void settingsKeepOneValuePerKey() {
        QCOMPARE(runTask(m_db->setting("sync_cursor")), std::nullopt);
        runTask(m_db->setSetting("sync_cursor", "10"));
        runTask(m_db->setSetting("sync_cursor", "20"));
        QCOMPARE(runTask(m_db->setting("sync_cursor")), std::optional<QString>("20"));
        QCOMPARE(rawQuery(*m_db, "SELECT COUNT(*) AS n FROM settings").front()["n"], 1);
    }

    void pendingOperationsAreTheOldest200InOrder() {
        QCOMPARE(runTask(m_db->pendingOperationCount()), qint64(0));
        // Issued without waiting in between: the statements still run in issue order.
        std::vector<QCoro::Task<void>> writes;
        for (int i = 0; i < 250; ++i) {
            writes.push_back(m_db->queueOperation(QStringLiteral("op-%1").arg(i, 3, 10, QChar('0')),
                                                  "sale.create", Json{{"n", i}, {"total", 5.0}}));
        }
        for (auto& write : writes) {
            runTask(std::move(write));
        }
        QCOMPARE(runTask(m_db->pendingOperationCount()), qint64(250));
        const auto pending = runTask(m_db->pendingOperations());
        QCOMPARE(pending.size(), size_t(200));
        static const QRegularExpression stamp(
            QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z$)"));
        for (int i = 0; i < 200; ++i) {
            const Json& op = pending[size_t(i)];
            QCOMPARE(op["operation_id"],
                     QStringLiteral("op-%1").arg(i, 3, 10, QChar('0')).toStdString());
            QCOMPARE(op["payload_json"], Json({{"n", i}, {"total", 5.0}}).dump());
            QCOMPARE(op["attempts"], 0);
            QVERIFY(op["last_error"].is_null());
            const QString ts = QString::fromStdString(op["client_timestamp"].get<std::string>());
            QVERIFY2(stamp.match(ts).hasMatch(), qPrintable(ts));
            if (i > 0) {
                QVERIFY(pending[size_t(i - 1)]["client_timestamp"] < op["client_timestamp"]);
            }
        }
        // A known identifier is refused: the outbox never holds an operation twice.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, runTask(m_db->queueOperation("op-000", "sale.create", Json::object())));
    }

    // Rows stored in neither stamp nor insertion order (rowid order would fail): the not yet
    // refused come first, oldest stamp first, then the refused, oldest first, at most 200.
    // More ids than SQLite takes parameters in one statement (a stocktake recorded offline).
    void productRowsWithMoreIdsThanOneStatementTakes() {
        runTask(m_db->upsertProduct(product("p1", "Tea", "T-1", nullptr)));
        runTask(m_db->upsertProduct(product("p2", "Milk", "M-1", nullptr, false)));
        QStringList ids;
        for (int i = 0; i < 40000; ++i) {
            ids << QStringLiteral("unknown-%1").arg(i);
        }
        ids.insert(20000, QStringLiteral("p2"));
        ids.append(QStringLiteral("p1"));
        QStringList found;
        for (const ProductRow& row : runTask(m_db->productRowsWithIds(ids))) {
            found << row.id;
        }
        found.sort();
        QCOMPARE(found, QStringList({"p1", "p2"}));
    }

    // The whole outbox in the order of queueing, refused operations in their place with their
    // attempts and last error; a payload that is not JSON reads as null.
    void outboxRowsListEverythingInQueueOrder() {
        DatabaseWorker* worker = runTask(m_db->instance());
        const int total = 250;
        for (int k = 0; k < total; ++k) {
            const int i = (k * 7) % total; // every i once, scattered
            const std::string stamp = QDateTime::fromSecsSinceEpoch(1714555800LL + i, Qt::UTC)
                                          .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.001Z"))
                                          .toStdString();
            const QString id = QStringLiteral("op-%1").arg(i, 3, 10, QChar('0'));
            SqlStatement queue =
                localsql::queueOperation(id, "inventory.adjust", Json{{"n", i}}, stamp);
            runTask(worker->run([queue](SqliteConnection& c) { c.execute(queue); }));
        }
        runTask(m_db->markOperationFailed(QStringLiteral("op-003"), QStringLiteral("first")));
        runTask(m_db->markOperationFailed(QStringLiteral("op-003"), QStringLiteral("second")));
        runTask(worker->run([](SqliteConnection& c) {
            c.execute(
                {"UPDATE outbox SET payload_json = 'not json' WHERE operation_id = 'op-004'", {}});
        }));

        const std::vector<OutboxRow> rows = runTask(m_db->outboxRows());
        QCOMPARE(rows.size(), size_t(total));
        for (int i = 0; i < total; ++i) {
            const OutboxRow& row = rows[size_t(i)];
            QCOMPARE(row.operationId, QStringLiteral("op-%1").arg(i, 3, 10, QChar('0')));
            QCOMPARE(row.operationType, QStringLiteral("inventory.adjust"));
            QCOMPARE(row.attempts, qint64(i == 3 ? 2 : 0));
            QCOMPARE(row.lastError,
                     i == 3 ? std::optional<QString>(QStringLiteral("second")) : std::nullopt);
            const Json payload = i == 4 ? Json(nullptr) : Json{{"n", i}};
            QCOMPARE(row.payload, payload);
        }
        QVERIFY(rows.front().clientTimestamp < rows.back().clientTimestamp);
    }

    // Each operation is filed under the server the till sent to when it was queued (those from
    // before the till kept a record, under the first server it records); a push batch for one
    // server holds only its own, and the others are counted per server.
    void operationsAreFiledUnderTheirServer() {
        const QString first = QStringLiteral("https://first.example");
        const QString second = QStringLiteral("https://second.example:8443");
        auto queue = [this](const QString& id) {
            runTask(m_db->queueOperation(id, QStringLiteral("sale.create"), Json{{"id", "x"}}));
        };
        auto ids = [this](const QString& server) {
            QStringList out;
            for (const Json& op : runTask(m_db->pendingOperations(server))) {
                out << QString::fromStdString(op["operation_id"].get<std::string>());
            }
            return out;
        };
        queue(QStringLiteral("before"));
        runTask(m_db->setServerAddress(first));
        queue(QStringLiteral("at-first"));
        runTask(m_db->setServerAddress(second));
        queue(QStringLiteral("at-second"));

        QCOMPARE(ids(first), QStringList({"before", "at-first"}));
        QCOMPARE(ids(second), QStringList({"at-second"}));
        QCOMPARE(ids(QString()).size(), 3);
        auto backlogs = runTask(m_db->backlogsElsewhere(second));
        QCOMPARE(backlogs.size(), 1u);
        QCOMPARE(backlogs.front().address, first);
        QCOMPARE(backlogs.front().count, 2);

        runTask(m_db->removeOperation(QStringLiteral("before")));
        QCOMPARE(runTask(m_db->backlogsElsewhere(second)).front().count, 1);
        QCOMPARE(rawQuery(*m_db, "SELECT COUNT(*) AS n FROM outbox_server").front()["n"], 2);
        QVERIFY(runTask(m_db->backlogsElsewhere(first)).size() == 1); // the second's one
    }

    // The stored catalogue mirrors one server: moving to another drops its products and the
    // pull's cursor (so the next pull starts over), recording the same server again keeps both,
    // and the operations waiting stay.
    void anotherServerStartsTheCatalogueOver() {
        const QString first = QStringLiteral("https://first.example");
        runTask(m_db->setServerAddress(first));
        runTask(m_db->upsertProduct(product("p1", "Apple Juice", "AJ-001", "5000112")));
        runTask(m_db->setSetting("sync_cursor", "63"));
        runTask(m_db->queueOperation(QStringLiteral("op"), QStringLiteral("sale.create"),
                                     Json{{"id", "x"}}));

        runTask(m_db->setServerAddress(first));
        QCOMPARE(runTask(m_db->products()).size(), 1u);
        QCOMPARE(runTask(m_db->setting("sync_cursor")), std::optional<QString>("63"));

        runTask(m_db->setServerAddress(QStringLiteral("https://second.example")));
        QVERIFY(runTask(m_db->products()).empty());
        QCOMPARE(runTask(m_db->setting("sync_cursor")), std::nullopt);
        QCOMPARE(runTask(m_db->pendingOperations(first)).size(), 1u);
    }

    void pendingOperationsPutRefusedLast() {
        const int total = 250;
        DatabaseWorker* worker = runTask(m_db->instance());
        auto insert = [worker](int i) {
            const QString id = QStringLiteral("op-%1").arg(i, 3, 10, QChar('0'));
            // Stamps one second apart, in the order of i.
            const std::string stamp = QDateTime::fromSecsSinceEpoch(1714555800LL + i, Qt::UTC)
                                          .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.001Z"))
                                          .toStdString();
            SqlStatement queue = localsql::queueOperation(id, "sale.create", Json{{"n", i}}, stamp);
            SqlStatement refuse = localsql::markOperationFailed(id, "refused");
            const bool refused = i % 10 == 0;
            runTask(worker->run([queue, refuse, refused](SqliteConnection& c) {
                c.execute(queue);
                if (refused) {
                    c.execute(refuse);
                }
            }));
        };
        for (int k = 0; k < total; ++k) {
            insert((k * 7) % total); // every i once, scattered
        }
        auto ids = [this] {
            QStringList out;
            for (const Json& op : runTask(m_db->pendingOperations())) {
                out << QString::fromStdString(op["operation_id"].get<std::string>());
            }
            return out;
        };
        QStringList fresh;
        QStringList refused;
        for (int i = 0; i < total; ++i) {
            (i % 10 == 0 ? refused : fresh) << QStringLiteral("op-%1").arg(i, 3, 10, QChar('0'));
        }
        QCOMPARE(ids(), fresh.mid(0, 200));

        // With room left in the batch, the refused follow, oldest first.
        for (const QString& id : fresh.mid(0, 100)) {
            runTask(m_db->removeOperation(id));
        }
        QCOMPARE(ids(), fresh.mid(100) + refused);
    }

    void timestampForm_data() {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("expected");
        const qint64 base = 1714555800LL * 1000000; // 2024-05-01T09:30:00Z
        QTest::newRow("whole second") << base << "2024-05-01T09:30:00.000Z";
        QTest::newRow("milliseconds") << base + 125000 << "2024-05-01T09:30:00.125Z";
        QTest::newRow("microseconds") << base + 125250 << "2024-05-01T09:30:00.125250Z";
        QTest::newRow("one microsecond") << base + 1 << "2024-05-01T09:30:00.000001Z";
    }

    void timestampForm() {
        QFETCH(qint64, micros);
        QFETCH(QString, expected);
        const auto time = std::chrono::system_clock::time_point(std::chrono::microseconds(micros));
        QCOMPARE(QString::fromStdString(localsql::formatTimestamp(time)), expected);
    }

    // Stamps sort as text: one with microseconds sorts before the whole millisecond it follows
    // ("...00.125001Z" < "...00.125Z"), so an operation is never stamped on a whole millisecond.
    void operationTimesKeepTextOrder_data() {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("previous");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("clock moved on") << qint64(5125250) << qint64(5125100) << qint64(5125250);
        QTest::newRow("whole millisecond") << qint64(5125000) << qint64(5124000) << qint64(5125001);
        QTest::newRow("same microsecond") << qint64(5125250) << qint64(5125250) << qint64(5125251);
        QTest::newRow("clock went back") << qint64(5000000) << qint64(5125250) << qint64(5125251);
        QTest::newRow("next is whole") << qint64(5124999) << qint64(5124999) << qint64(5125001);
    }

    void operationTimesKeepTextOrder() {
        QFETCH(qint64, now);
        QFETCH(qint64, previous);
        QFETCH(qint64, expected);
        QCOMPARE(localsql::operationTimeAfter(now, previous), expected);
    }

    void markOperationFailedCountsAttempts() {
        runTask(m_db->queueOperation("a", "inventory.adjust", Json{{"delta", -1}}));
        runTask(m_db->markOperationFailed("a", "first"));
        runTask(m_db->markOperationFailed("a", "second"));
        runTask(m_db->markOperationFailed("unknown", "ignored")); // no row: no failure
        runTask(m_db->removeOperation("unknown"));
        const auto pending = runTask(m_db->pendingOperations());
        QCOMPARE(pending.size(), size_t(1));
        QCOMPARE(pending.front()["attempts"], 2);
        QCOMPARE(pending.front()["last_error"], "second");
        runTask(m_db->removeOperation("a"));
        QCOMPARE(runTask(m_db->pendingOperationCount()), qint64(0));
    }

    void transactionIsAllOrNothing() {
        runTask(m_db->upsertProduct(product("p1", "Tea", "T-1", nullptr)));
        DatabaseBatch failing;
        failing.queueOperation("sale-1", "sale.create", Json{{"external_id", "sale-1"}});
        Json lowered = product("p1", "Tea", "T-1", nullptr);
        lowered["stock_quantity"] = 2.0;
        failing.upsertProduct(lowered);
        Json broken = product("p2", "Milk", "M-1", nullptr);
        broken.erase("sku");
        failing.upsertProduct(broken);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, runTask(m_db->transaction(std::move(failing))));
        QCOMPARE(runTask(m_db->pendingOperationCount()), qint64(0));
        QCOMPARE(runTask(m_db->products()).front()["stock_quantity"], 12.5);

        DatabaseBatch sale;
        sale.queueOperation("sale-1", "sale.create", Json{{"external_id", "sale-1"}});
        sale.upsertProduct(lowered);
        runTask(m_db->transaction(std::move(sale)));
        QCOMPARE(runTask(m_db->pendingOperationCount()), qint64(1));
        QCOMPARE(runTask(m_db->products()).front()["stock_quantity"], 2.0);
        // The connection is usable after a failed transaction (no transaction left open).
        runTask(m_db->setSetting("k", "v"));
    }

    // The till's receipt numbers: one till code per file, kept when the file is opened again;
    // the running number rises by one per number and goes on after reopening. Another file is
    // another till.
    void receiptNumbersRiseAndNeverRepeat() {
        const QString first = runTask(m_db->reserveReceiptNumber());
        const auto match =
            QRegularExpression("^([23456789ABCDEFGHJKMNPQRSTUVWXYZ]{5})-000001$").match(first);
        QVERIFY2(match.hasMatch(), qPrintable(first));
        const QString code = match.captured(1);
        QCOMPARE(runTask(m_db->reserveReceiptNumber()), code + "-000002");

        m_db = std::make_unique<LocalDatabase>(m_dir->path());
        QCOMPARE(runTask(m_db->reserveReceiptNumber()), code + "-000003");
        QCOMPARE(runTask(m_db->reserveReceiptNumber()), code + "-000004");

        QTemporaryDir otherFolder;
        LocalDatabase other(otherFolder.path());
        const QString otherFirst = runTask(other.reserveReceiptNumber());
        QVERIFY2(otherFirst.endsWith("-000001") && !otherFirst.startsWith(code),
                 qPrintable(otherFirst + " beside " + code));
    }

    // The stored running number is where numbering goes on; one that cannot be read refuses
    // the number rather than start again at 1 and give numbers a second time.
    void storedRunningNumber_data() {
        QTest::addColumn<QString>("stored"); // "none": no row
        QTest::addColumn<QString>("next");   // the new number's running part; empty: refused
        QTest::newRow("none yet") << "none"
                                  << "000001";
        QTest::newRow("41") << "41"
                            << "000042";
        QTest::newRow("past six digits") << "999999"
                                         << "1000000";
        QTest::newRow("not a number") << "4l"
                                      << "";
        QTest::newRow("negative") << "-3"
                                  << "";
    }
    void storedRunningNumber() {
        QFETCH(QString, stored);
        QFETCH(QString, next);
        const QString key = QStringLiteral("receipt_last_sequence");
        if (stored != "none") {
            runTask(m_db->setSetting(key, stored));
        }
        if (next.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DatabaseError, runTask(m_db->reserveReceiptNumber()));
            QCOMPARE(runTask(m_db->setting(key)), std::optional<QString>(stored));
        } else {
            QCOMPARE(runTask(m_db->reserveReceiptNumber()).section('-', 1), next);
            QCOMPARE(runTask(m_db->setting(key)),
                     std::optional<QString>(QString::number(next.toLongLong())));
        }
    }

    void concurrentFirstUsesShareOneConnection() {
        std::vector<QCoro::Task<DatabaseWorker*>> opens;
        std::vector<QCoro::Task<qint64>> counts;
        for (int i = 0; i < 5; ++i) {
            opens.push_back(m_db->instance());
            counts.push_back(m_db->pendingOperationCount());
        }
        DatabaseWorker* first = runTask(std::move(opens.front()));
        for (size_t i = 1; i < opens.size(); ++i) {
            QCOMPARE(runTask(std::move(opens[i])), first);
        }
        for (auto& count : counts) {
            QCOMPARE(runTask(std::move(count)), qint64(0));
        }
#ifdef Q_OS_LINUX
        QCOMPARE(openDescriptors(m_db->filePath()), 1);
#endif
    }

    // A job that finished before its caller reached co_await still resumes after an earlier job
    // whose completion waits in the event queue: a newer search's list is never replaced by an
    // older one's.
    void finishedJobsResumeInPostingOrder() {
        QPromise<int> earlier;
        QPromise<int> later;
        earlier.start();
        later.start();
        std::vector<int> resumed;
        auto awaitResult = [&resumed](QFuture<int> future) -> QCoro::Task<void> {
            resumed.push_back(co_await InOrderFuture<int>(std::move(future)));
        };
        QCoro::Task<void> first = awaitResult(earlier.future());
        earlier.addResult(1);
        earlier.finish(); // its completion is now queued
        later.addResult(2);
        later.finish();
        QCoro::Task<void> second = awaitResult(later.future()); // already finished
        QVERIFY(resumed.empty());
        QTRY_COMPARE(resumed, (std::vector<int>{1, 2}));
    }

    void fileThatCannotBeOpenedIsAnError() {
        const QString notAFolder = m_dir->filePath("plain-file");
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        LocalDatabase db(notAFolder);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, runTask(db.products()));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalDatabase> m_db;
};

OSTREL_TEST_GUILESS_MAIN(TestLocalDatabase)
#include "tst_local_database.moc"
