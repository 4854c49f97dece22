// A child that writes to the outbox and checks out real sales is killed (SIGKILL) at random
// moments. After each kill the database file must be intact, every write the child saw
// acknowledged must be there, and every sale and return must be there whole or not at all: its
// operation is stored exactly when the stock of each of its products is changed by it and its
// sales journal entry (with every line) is written, and no receipt number is given twice.
#include "run_task.h"
#include "services/local_database.h"
#include "test_program.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

using Json = nlohmann::ordered_json;

namespace {
// How outbox_writer stocks its shop: every product at this stock and version 1.
constexpr double shopStock = 1e6;
} // namespace

class TestOutboxCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLosesNothingAcknowledged_data() {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 24; ++seed) {
            QTest::addRow("seed %u", seed) << seed;
        }
    }

    void killedWriterLosesNothingAcknowledged() {
        QFETCH(quint32, seed);
        QTemporaryDir dir;
        QRandomGenerator random(seed);

        // Two kills on the same file: the second run recovers the first one's file, then dies too.
        QStringList acknowledged;
        int checkouts = 0;
        int returns = 0;
        for (int round = 0; round < 2; ++round) {
            QProcess child;
            child.start(QStringLiteral(OUTBOX_WRITER), {dir.path()});
            QVERIFY(child.waitForStarted());
            QTest::qWait(int(random.bounded(20, 400)));
            child.kill();
            QVERIFY(child.waitForFinished());
            // Only whole lines count: a line the kill cut short is not surely acknowledged.
            const QString output = QString::fromUtf8(child.readAllStandardOutput());
            QVERIFY2(!child.readAllStandardError().contains("outbox_writer:"),
                     "the writer reported a failure");
            for (const QString& line : output.left(output.lastIndexOf('\n')).split('\n')) {
                if (line.startsWith("W ")) {
                    acknowledged << line.mid(2);
                } else if (line == "S") {
                    ++checkouts;
                } else if (line == "R") {
                    ++returns;
                }
            }
        }

        LocalDatabase db(dir.path());
        DatabaseWorker* worker = runTask(db.instance());
        const auto integrity = runTask(worker->run([](SqliteConnection& c) {
            return c.query({"PRAGMA integrity_check", {}});
        }));
        QCOMPARE(integrity.front().front().get<std::string>(), std::string("ok"));

        const auto outbox = runTask(worker->run([](SqliteConnection& c) {
            return c.query({"SELECT operation_id FROM outbox", {}});
        }));
        QSet<QString> stored;
        for (const auto& row : outbox) {
            stored << QString::fromStdString(row["operation_id"].get<std::string>());
        }
        for (const QString& id : acknowledged) {
            QVERIFY2(stored.contains(id), qPrintable(id + " was acknowledged but is missing"));
        }

        // Each stored sale lowered the stock of its products by its quantities, each return
        // raised it, and each raised their versions by one; nothing else changed them.
        std::map<std::string, std::pair<double, qint64>> expected; // id -> stock, version
        const auto sales = runTask(worker->run([](SqliteConnection& c) {
            return c.query({"SELECT payload_json FROM outbox WHERE operation_type = 'sale.create' "
                            "ORDER BY client_timestamp",
                            {}});
        }));
        const auto returned = runTask(worker->run([](SqliteConnection& c) {
            return c.query(
                {"SELECT payload_json FROM outbox WHERE operation_type = 'sale.return'", {}});
        }));
        for (const auto* rows : {&sales, &returned}) {
            const double sign = rows == &sales ? -1 : 1;
            for (const auto& row : *rows) {
                const Json operation = Json::parse(row["payload_json"].get<std::string>());
                for (const Json& item : operation["items"]) {
                    auto [it, added] =
                        expected.try_emplace(item["product_id"].get<std::string>(), shopStock, 1);
                    it->second.first += sign * item["quantity"].get<double>();
                    it->second.second += 1;
                }
            }
        }
        QVERIFY2(
            int(returned.size()) >= returns && int(returned.size()) <= returns + 2,
            qPrintable(QStringLiteral("%1 returns, %2 stored").arg(returns).arg(returned.size())));

        // The journal holds exactly the stored sales and returns, each with the payload queued
        // and one line per item: none half written, none without its operation.
        const auto journal = runTask(worker->run([](SqliteConnection& c) {
            return c.query({"SELECT j.id, j.payload, o.payload_json, "
                            "(SELECT COUNT(*) FROM sale_journal_lines l WHERE l.sale_id = j.id) "
                            "AS lines FROM sale_journal j "
                            "LEFT JOIN outbox o ON o.operation_id = j.id",
                            {}});
        }));
        QCOMPARE(journal.size(), sales.size() + returned.size());
        for (const auto& row : journal) {
            QVERIFY2(row["payload_json"].is_string(),
                     qPrintable("journal entry without its operation: " +
                                QString::fromStdString(row["id"].get<std::string>())));
            const Json queued = Json::parse(row["payload_json"].get<std::string>());
            QCOMPARE(Json::parse(row["payload"].get<std::string>()), queued);
            QCOMPARE(row["lines"].get<std::size_t>(), queued["items"].size());
        }
        const auto products = runTask(worker->run([](SqliteConnection& c) {
            return c.query({"SELECT id, stock_quantity, version FROM products", {}});
        }));
        for (const auto& row : products) {
            const std::string id = row["id"].get<std::string>();
            const auto [stock, version] =
                expected.count(id) ? expected[id] : std::pair<double, qint64>(shopStock, 1);
            QVERIFY2(row["stock_quantity"].get<double>() == stock &&
                         row["version"].get<qint64>() == version,
                     qPrintable(QString::fromStdString(id + " does not match its stored sales")));
            expected.erase(id);
        }
        QVERIFY2(expected.empty(), "a stored sale names a product that is not stored");

        // Each stored sale carries a receipt number of this file's till, rising in the order of
        // the sales (a kill may skip one, never give one twice), and the stored running number is
        // at least the last one given, so the next sale's number is new.
        const auto setting = [&](const char* key) {
            const auto rows = runTask(worker->run([key](SqliteConnection& c) {
                return c.query({"SELECT value FROM settings WHERE key = ?", {key}});
            }));
            return rows.empty() ? QString()
                                : QString::fromStdString(rows.front()["value"].get<std::string>());
        };
        const QString tillCode = setting("receipt_till_code");
        qint64 previous = 0;
        for (const auto& row : sales) {
            const Json sale = Json::parse(row["payload_json"].get<std::string>());
            const QString number =
                QString::fromStdString(sale["receipt_number"].get<std::string>());
            QCOMPARE(number.section('-', 0, 0), tillCode);
            const qint64 sequence = number.section('-', 1).toLongLong();
            QVERIFY2(sequence > previous, qPrintable(number + " does not follow the sale before"));
            previous = sequence;
        }
        QVERIFY(setting("receipt_last_sequence").toLongLong() >= previous);

        // Every completed checkout is stored; at most one per run was cut short after its commit.
        QVERIFY2(
            int(sales.size()) >= checkouts && int(sales.size()) <= checkouts + 2,
            qPrintable(
                QStringLiteral("%1 checkouts, %2 sales stored").arg(checkouts).arg(sales.size())));
        qDebug("%s: %lld acknowledged, %lld stored, %d checkouts, %zu sales stored",
               QTest::currentDataTag(), qlonglong(acknowledged.size()), qlonglong(stored.size()),
               checkouts, sales.size());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestOutboxCrashSafety)
#include "tst_outbox_crash_safety.moc"
