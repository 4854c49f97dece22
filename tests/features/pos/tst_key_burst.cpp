// Telling a scanner's burst from typing, by the keys' time stamps alone: the gap and length
// limits on both sides, and what happens to the held keys.
#include "features/pos/key_burst.h"
#include "test_program.h"

#include <QtTest>

class TestKeyBurst : public QObject {
    Q_OBJECT

private slots:
    // Keys as "<text>@<ms>" and Enter as "enter@<ms>"; the outcome is the scanned code, or the
    // texts handed on (in order) when there is none.
    void bursts_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("handedOn");
        QTest::newRow("burst") << QStringList{"6@0", "0@5", "0@9", "1@14", "enter@20"} << "6001"
                               << "";
        QTest::newRow("gaps of exactly 50 ms")
            << QStringList{"a@100", "b@150", "c@200", "enter@250"} << "abc"
            << "";
        QTest::newRow("a gap of 51 ms splits it")
            << QStringList{"a@100", "b@151", "c@160", "d@170", "enter@180"} << "bcd"
            << "a";
        QTest::newRow("Enter 51 ms late") << QStringList{"a@0", "b@5", "c@10", "enter@61"} << ""
                                          << "abc";
        QTest::newRow("two characters are too few") << QStringList{"a@0", "b@5", "enter@10"} << ""
                                                    << "ab";
        QTest::newRow("typed by hand")
            << QStringList{"M@0", "i@180", "l@330", "k@520", "enter@700"} << ""
            << "Milk";
        QTest::newRow("a lone Enter") << QStringList{"enter@0"} << ""
                                      << "";
    }

    void bursts() {
        QFETCH(QStringList, keys);
        QFETCH(QString, code);
        QFETCH(QString, handedOn);
        KeyBurst burst;
        QString held;
        QString released;
        QString scanned;
        for (const QString& key : keys) {
            const QString text = key.section('@', 0, 0);
            const qint64 at = key.section('@', 1).toLongLong();
            const KeyBurst::Step step =
                text == "enter" ? burst.enter(at) : burst.character(text, at);
            if (step.releaseHeld) {
                released += held;
                held.clear();
            }
            if (step.holdKey) {
                held += text;
            }
            if (step.code) {
                scanned = *step.code;
                held.clear();
            }
        }
        released += held; // the release after the gap
        QCOMPARE(scanned, code);
        QCOMPARE(released, handedOn);
    }

    // Another key (a shortcut, an arrow) hands on what is held; so does a timeout.
    void interruptions() {
        KeyBurst burst;
        burst.character("a", 0);
        burst.character("b", 5);
        QVERIFY(burst.interrupt().releaseHeld);
        QVERIFY(!burst.holding());
        burst.character("c", 10);
        QVERIFY(burst.timeout().releaseHeld);
        QVERIFY(!burst.timeout().releaseHeld);
        QVERIFY(!burst.enter(12).code); // what was held went on: no scan of its tail
    }
};

OSTREL_TEST_GUILESS_MAIN(TestKeyBurst)
#include "tst_key_burst.moc"
