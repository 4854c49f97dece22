// A printer's status bytes read into what the cashier is told.
#include "services/receipt_printer/printer_status.h"
#include "test_program.h"

#include <QtTest>

// Checks how PrinterStatus turns raw bytes into the sentences shown to a cashier: a problem that
// stops printing, or warnings that do not. Three answers to the real-time requests are read
// together by position, while the paper sensor and drawer connector bytes are read singly. Both
// ways give an empty optional for bytes that cannot be a status.
class TestPrinterStatus : public QObject {
    Q_OBJECT
private slots:
    void realTimeAnswers_data() {
        QTest::addColumn<QByteArray>("answers"); // to DLE EOT 1, 2 and 4
        QTest::addColumn<bool>("understood");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QStringList>("warnings");

        // 0x12 holds just the bits that are fixed in such an answer, so the other rows are this
        // byte with bits added: 0x1A adds 0x08 and 0x72 adds 0x60.
        QTest::newRow("ready") << QByteArray("\x12\x12\x12") << true << QString() << QStringList();
        QTest::newRow("paper end sensor") << QByteArray("\x12\x12\x72") << true
                                          << "The printer is out of paper." << QStringList();
        // The offline bit is set as well, but the message names the cause; the plain offline
        // message is left for when no cause is known.
        QTest::newRow("stopped for the paper end, offline")
            << QByteArray("\x1A\x32\x12") << true << "The printer is out of paper."
            << QStringList();
        QTest::newRow("cover open, offline") << QByteArray("\x1A\x16\x12") << true
                                             << "The printer's cover is open." << QStringList();
        QTest::newRow("offline for another reason")
            << QByteArray("\x1A\x12\x12") << true << "The printer is offline." << QStringList();
        QTest::newRow("paper nearly out still prints")
            << QByteArray("\x12\x12\x1E") << true << QString()
            << QStringList{"The printer's paper is nearly out."};
        // The same 0x16 means an open cover in the second answer, so the order of the answers
        // matters.
        QTest::newRow("drawer signal alone is no problem")
            << QByteArray("\x16\x12\x12") << true << QString() << QStringList();
        // The length is given because the array would otherwise end at the zero byte and be empty.
        QTest::newRow("not status bytes")
            << QByteArray("\x00\x12\x12", 3) << false << QString() << QStringList();
        QTest::newRow("too few") << QByteArray("\x12\x12") << false << QString() << QStringList();
    }

    void realTimeAnswers() {
        QFETCH(QByteArray, answers);
        QFETCH(bool, understood);
        QFETCH(QString, problem);
        QFETCH(QStringList, warnings);
        const std::optional<PrinterStatus> status = PrinterStatus::fromRealTimeAnswers(answers);
        QCOMPARE(status.has_value(), understood);
        // Rows that are not understood have no status to look into, so their other columns go
        // unused.
        if (status) {
            QCOMPARE(status->problem(), problem);
            QCOMPARE(status->warnings(), warnings);
        }
    }

    void transmittedStatus() {
        // GS r 1: paper sensor bits, near end 0-1 and end 2-3; GS r 2: drawer connector bit 0.
        QCOMPARE(PrinterStatus::fromPaperSensor(0x0F)->problem(), "The printer is out of paper.");
        QCOMPARE(PrinterStatus::fromPaperSensor(0x03)->warnings(),
                 QStringList{"The printer's paper is nearly out."});
        QCOMPARE(PrinterStatus::fromPaperSensor(0x00)->problem(), QString());
        // Its four sensor bits are clear, as in 0x00; unless refused, it would pass for a printer
        // with paper.
        QVERIFY(!PrinterStatus::fromPaperSensor(0x90));
        QVERIFY(PrinterStatus::fromDrawerConnector(0x01)->drawerSignalHigh);
        QVERIFY(!PrinterStatus::fromDrawerConnector(0x00)->drawerSignalHigh);
    }
};

OSTREL_TEST_MAIN(TestPrinterStatus)
#include "tst_printer_status.moc"
