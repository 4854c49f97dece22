// A child that writes to the outbox is killed (SIGKILL) at random moments. After each kill the
// database file must be intact, every write the child saw acknowledged must be there, and every
// sale transaction must be there whole or not at all.
#include "run_task.h"
#include "services/local_database.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using Json = nlohmann::ordered_json;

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

        const auto products = runTask(worker->run([](SqliteConnection& c) {
            return c.query({"SELECT id FROM products", {}});
        }));
        QSet<QString> productIds;
        for (const auto& row : products) {
            productIds << QString::fromStdString(row["id"].get<std::string>());
        }
        for (const QString& id : stored) {
            if (id.startsWith("sale-")) {
                const QString tag = id.mid(5);
                for (int k = 0; k < 3; ++k) {
                    QVERIFY2(productIds.remove(QStringLiteral("p%1-%2").arg(tag).arg(k)),
                             qPrintable(id + " is stored without all of its products"));
                }
            }
        }
        QVERIFY2(productIds.isEmpty(), "products stored without their sale");
        qDebug("%s: %lld acknowledged, %lld stored", QTest::currentDataTag(),
               qlonglong(acknowledged.size()), qlonglong(stored.size()));
    }
};

QTEST_GUILESS_MAIN(TestOutboxCrashSafety)
#include "tst_outbox_crash_safety.moc"
