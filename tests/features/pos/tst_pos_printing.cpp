// The receipt and the cash drawer at the counter, with a network printer on loopback: a cash sale
// prints one receipt that says what was sold and opens the drawer once; a printer that refuses,
// stops reading or is out of paper never costs the sale and offers "Print again"; a reprint and
// a no-sale drawer opening (journalled) from the menu.
#include "json_qtest.h"
#include "kit/snack_bar.h"
#include "test_program.h"
#include "till_fixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using State = FakeReceiptPrinter::State;
using Json = nlohmann::ordered_json;

namespace {

int countOf(const QStringList& paper, const QString& pattern) {
    return int(paper.filter(QRegularExpression(pattern)).size());
}

// Sugar ×2 and tea ×1, paid with 20,000 in cash, through the real checkout.
void sellSugarAndTea(TillFixture& f) {
    QCOMPARE(f.tap("sugar", 2), 2);
    QCOMPARE(f.tap("tea"), 1);
    f.state.setCashReceived(QStringLiteral("20000"));
    runTask(f.state.checkoutAsync());
}

std::vector<Json> shelf() {
    return {PosFixture::product("sugar", "Sugar 1 kg", 4500, 10),
            PosFixture::product("tea", "Green tea 100 bags", 7250.5, 5)};
}

} // namespace

class TestPosPrinting : public QObject {
    Q_OBJECT

private slots:
    void cashSalePrintsOneReceiptAndOpensTheDrawerOnce() {
        FakeReceiptPrinter printer;
        QSignalSpy jobs(&printer, &FakeReceiptPrinter::jobReceived);
        TillFixture f(shelf(), printer.port());
        sellSugarAndTea(f);

        // Stored first: the sale and the lowered stock are there whatever the printer does.
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 1);
        QCOMPARE(f.stored("sugar")["stock_quantity"], 8.0);
        QTRY_COMPARE(jobs.count(), 1);
        QTest::qWait(100);
        QCOMPARE(printer.connections(), 1);

        const int columns = f.settings.columns();
        const QStringList paper = f.paperOf(printer.received());
        // The number on the paper is the one the sale's payload carries to the server.
        const QString number =
            QString::fromStdString(f.queuedPayload()["receipt_number"].get<std::string>());
        QVERIFY(!number.isEmpty());
        QCOMPARE(f.state.lastReceiptNumber(), number);
        // In the order of the product list, like the sale's lines.
        const QStringList expected = {
            paperRow(QStringLiteral("Receipt"), number, columns),
            paperRow(QStringLiteral("Cashier"), QStringLiteral("amina"), columns),
            QStringLiteral("Green tea 100 bags"),
            paperRow(QStringLiteral("1 x UGX 7,251"), QStringLiteral("UGX 7,251"), columns),
            QStringLiteral("Sugar 1 kg"),
            paperRow(QStringLiteral("2 x UGX 4,500"), QStringLiteral("UGX 9,000"), columns),
            paperRow(QStringLiteral("TOTAL"), QStringLiteral("UGX 16,251"), columns),
            paperRow(QStringLiteral("Cash received"), QStringLiteral("UGX 20,000"), columns),
            paperRow(QStringLiteral("Change"), QStringLiteral("UGX 3,749"), columns),
            paperRow(QStringLiteral("Paid by"), QStringLiteral("Cash"), columns),
            QStringLiteral("<barcode CODE128: %1>").arg(number)};
        qsizetype at = 0;
        for (const QString& line : expected) {
            const qsizetype found = paper.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(line + QStringLiteral("\n") + paper.join(u'\n')));
            at = found + 1;
        }
        QCOMPARE(countOf(paper, QStringLiteral("^<cut>$")), 1);
        QCOMPARE(countOf(paper, QStringLiteral("^<drawer pin 2:")), 1);
        QCOMPARE(SnackBar::instance()->text(), QString::fromLatin1(PosPageState::savedMessage));

        // The menu's reprint: the same receipt, and the drawer stays shut.
        const qsizetype before = printer.received().size();
        f.till.printLastReceipt();
        QTRY_COMPARE(jobs.count(), 2);
        const QStringList again = f.paperOf(printer.received().mid(before));
        QVERIFY(again.contains(paperRow(QStringLiteral("Receipt"), number, columns)));
        QVERIFY(again.contains(
            paperRow(QStringLiteral("TOTAL"), QStringLiteral("UGX 16,251"), columns)));
        QCOMPARE(countOf(again, QStringLiteral("^<drawer")), 0);
    }

    // Printing off: nothing reaches the printer, yet the reprint from the saved message works.
    void printingOffStillOffersTheReceipt() {
        FakeReceiptPrinter printer;
        QSignalSpy jobs(&printer, &FakeReceiptPrinter::jobReceived);
        TillFixture f(shelf(), printer.port());
        f.settings.setPrintAutomatically(false);
        sellSugarAndTea(f);
        QCOMPARE(SnackBar::instance()->actionText(),
                 QString::fromLatin1(PosPageState::reprintAction));
        QTest::qWait(300);
        QCOMPARE(printer.connections(), 0);
        SnackBar::instance()->triggerAction();
        QTRY_COMPARE(jobs.count(), 1);
        QCOMPARE(countOf(f.paperOf(printer.received()), QStringLiteral("^<drawer")), 0);
    }

    void printerProblems_data() {
        QTest::addColumn<State>("printerState");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("problem");
        QTest::newRow("refuses") << State::Ready << true
                                 << "The printer at 127.0.0.1:%1 refused the connection.";
        QTest::newRow("never reads")
            << State::NeverReads << false << "The printer did not answer in time.";
        QTest::newRow("out of paper") << State::PaperOut << false << "The printer is out of paper.";
    }

    // The sale is stored and the counter free at once; the problem shows in words with "Print
    // again", which prints the same receipt (drawer pulse included) once the printer is back.
    void printerProblems() {
        QFETCH(State, printerState);
        QFETCH(bool, refused);
        QFETCH(QString, problem);
        FakeReceiptPrinter broken(printerState);
        const quint16 port = refused ? FakeReceiptPrinter::closedPort() : broken.port();
        TillFixture f(shelf(), port);
        QSignalSpy finished(&f.till, &TillPrinter::jobFinished);

        sellSugarAndTea(f);
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 1);
        // The checkout did not wait for the printer: one that never reads is still being waited
        // for (its time-out is 700 ms), and the next sale is rung up meanwhile.
        if (printerState == State::NeverReads) {
            QCOMPARE(finished.count(), 0);
        }
        QVERIFY(!f.state.checkingOut());
        QCOMPARE(f.tap("sugar"), 1);
        QVERIFY(f.state.canCheckout());

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.front().at(0).toBool(), false);
        const QString words = refused ? problem.arg(port) : problem;
        QCOMPARE(SnackBar::instance()->text(),
                 QString::fromLatin1(TillPrinter::notPrintedMessage) + words);
        QCOMPARE(SnackBar::instance()->actionText(),
                 QString::fromLatin1(TillPrinter::printAgainAction));
        QCOMPARE(countOf(f.paperOf(broken.received()), QStringLiteral("^(<cut>|TOTAL)")), 0);

        FakeReceiptPrinter back;
        QSignalSpy jobs(&back, &FakeReceiptPrinter::jobReceived);
        f.pointAt(back.port());
        SnackBar::instance()->triggerAction();
        QTRY_COMPARE(jobs.count(), 1);
        const QStringList paper = f.paperOf(back.received());
        QVERIFY(paper.contains(paperRow(
            QStringLiteral("Receipt"), f.till.lastReceipt()->receiptNumber, f.settings.columns())));
        QCOMPARE(countOf(paper, QStringLiteral("^<drawer")), 1);
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 1);
    }

    // "Open drawer" without a sale: the journal holds who and when, then the drawer pulses.
    void noSaleOpeningIsJournalled() {
        FakeReceiptPrinter printer;
        QSignalSpy jobs(&printer, &FakeReceiptPrinter::jobReceived);
        TillFixture f(shelf(), printer.port());
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const PrintOutcome outcome = runTask(f.till.openDrawerAsync());
        QVERIFY2(outcome.printed, qPrintable(outcome.error));
        const auto rows = f.query("SELECT opened_at, user_name, reason FROM drawer_journal");
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows.front()["user_name"], "amina");
        QCOMPARE(rows.front()["reason"], "no sale");
        const QDateTime openedAt = QDateTime::fromString(
            QString::fromStdString(rows.front()["opened_at"].get<std::string>()),
            Qt::ISODateWithMs);
        QVERIFY(openedAt >= before && openedAt <= QDateTime::currentDateTimeUtc());
        QTRY_COMPARE(jobs.count(), 1);
        const QStringList paper = f.paperOf(printer.received());
        QCOMPARE(paper, QStringList{QStringLiteral("<drawer pin 2: 100 ms on, 200 ms off>")});
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 0);

        // Without a printer that takes raw bytes the drawer cannot open: nothing is journalled.
        f.settings.setConnectionKind(ReceiptSettings::ConnectionKind::PdfFile);
        QVERIFY(!runTask(f.till.openDrawerAsync()).printed);
        QCOMPARE(SnackBar::instance()->text(), QString::fromLatin1(TillPrinter::noDrawerMessage));
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM drawer_journal").front()["n"], 1);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestPosPrinting)
#include "tst_pos_printing.moc"
