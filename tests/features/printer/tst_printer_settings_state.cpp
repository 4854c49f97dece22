// The settings page's state without a window: the fields through the stored settings and back
// after a restart, addresses refused in words with nothing typed lost, the preview drawn at the
// chosen paper's width, and the test page sent through a network printer on a free loopback port,
// read back as the paper it printed.
#include "escpos_paper.h"
#include "fake_receipt_printer.h"
#include "features/printer/printer_settings_state.h"
#include "services/platform/preferences.h"
#include "test_program.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Kind = PrinterSettingsState::Kind;
using Paper = PrinterSettingsState::Paper;
Q_DECLARE_METATYPE(PrinterSettingsState::Kind)

namespace {

// The state with the shop's lines filled in and a network printer at `address`.
void fillIn(PrinterSettingsState& state, const QString& address) {
    state.setShopName(QStringLiteral("Corner Shop"));
    state.setShopAddress(QStringLiteral("Plot 4, Market Street\n\nKampala"));
    state.setFooter(QStringLiteral("Thank you!"));
    state.setConnectionKind(int(Kind::Network));
    state.setAddress(address);
}

// The test page's outcome, once it has arrived.
QString printTestPage(PrinterSettingsState& state) {
    QSignalSpy finished(&state, &PrinterSettingsState::testPageFinished);
    state.printTestPage();
    if (finished.isEmpty() && !finished.wait(15000)) {
        return QStringLiteral("(no outcome)");
    }
    return state.testPageMessage();
}

} // namespace

class TestPrinterSettingsState : public QObject {
    Q_OBJECT
private slots:
    // Every field is stored by "Save" and read back by the next start's settings; the drawer,
    // untouched, follows the printer (on once one is set).
    void fieldsSurviveARestart() {
        QTemporaryDir home;
        const QString file = home.filePath(QStringLiteral("preferences.ini"));
        {
            Preferences preferences(file);
            ReceiptSettings stored(&preferences);
            PrinterSettingsState state;
            state.setSettings(&stored);
            QVERIFY(state.openDrawer()); // shown as it will be once a printer is chosen
            fillIn(state, QStringLiteral(" 192.168.1.50:9101 "));
            state.setPaper(int(Paper::Paper58mm));
            state.setPrintAutomatically(false);
            QVERIFY(state.save());
            QCOMPARE(stored.address(), QStringLiteral("192.168.1.50:9101"));
            QVERIFY(stored.openDrawerAfterCashSale());
        }
        Preferences preferences(file);
        ReceiptSettings stored(&preferences);
        PrinterSettingsState state;
        state.setSettings(&stored);
        QCOMPARE(state.connectionKind(), int(Kind::Network));
        QCOMPARE(state.address(), QStringLiteral("192.168.1.50:9101"));
        QCOMPARE(state.paper(), int(Paper::Paper58mm));
        QCOMPARE(state.shopName(), QStringLiteral("Corner Shop"));
        QCOMPARE(state.shopAddress(), QStringLiteral("Plot 4, Market Street\n\nKampala"));
        QCOMPARE(state.footer(), QStringLiteral("Thank you!"));
        QCOMPARE(state.printAutomatically(), false);
        QCOMPARE(state.openDrawer(), true);
        QCOMPARE(state.preview()->columns(), 32);

        // Turned off, it stays off; closing without "Save" keeps nothing.
        state.setOpenDrawer(false);
        QVERIFY(state.save());
        state.setShopName(QStringLiteral("Not saved"));
        QCOMPARE(ReceiptSettings(&preferences).openDrawerAfterCashSale(), false);
        QCOMPARE(ReceiptSettings(&preferences).shopName(), QStringLiteral("Corner Shop"));
    }

    // An unusable address is refused with why; every field stays as typed and nothing is saved.
    void badAddressRefusedInWords_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("error"); // a part of it; empty: saved
        const QString portWords = QStringLiteral("a port from 1 to 65535");
        QTest::newRow("port 0") << Kind::Network << "192.168.1.50:0" << portWords;
        QTest::newRow("port 65536") << Kind::Network << "192.168.1.50:65536" << portWords;
        QTest::newRow("port not a number") << Kind::Network << "printer:abc" << portWords;
        QTest::newRow("space in host") << Kind::Network << "my printer" << portWords;
        QTest::newRow("no address") << Kind::Network << "  "
                                    << "Enter the printer's network";
        QTest::newRow("no serial port") << Kind::Serial << ""
                                        << "Enter the serial port";
        QTest::newRow("no such folder") << Kind::PdfFile << "/nonexistent/receipts"
                                        << "There is no folder";
        QTest::newRow("port 65535") << Kind::Network << "192.168.1.50:65535"
                                    << "";
        QTest::newRow("default port") << Kind::Network << "printer.local"
                                      << "";
        QTest::newRow("IPv6 with port") << Kind::Network << "[::1]:9101"
                                        << "";
        QTest::newRow("default device") << Kind::DeviceFile << ""
                                        << "";
        QTest::newRow("default printer") << Kind::SystemPrinter << ""
                                         << "";
        QTest::newRow("no printer") << Kind::None << ""
                                    << "";
    }
    void badAddressRefusedInWords() {
        QFETCH(Kind, kind);
        QFETCH(QString, address);
        QFETCH(QString, error);
        ReceiptSettings stored;
        PrinterSettingsState state;
        state.setSettings(&stored);
        fillIn(state, QString());
        state.setConnectionKind(int(kind));
        state.setAddress(address);
        QVERIFY(state.addressError().isEmpty()); // nothing said before the first try
        QSignalSpy saved(&state, &PrinterSettingsState::saved);

        QCOMPARE(state.save(), error.isEmpty());
        QCOMPARE(saved.size(), error.isEmpty() ? 1 : 0);
        QCOMPARE(stored.shopName(), error.isEmpty() ? QStringLiteral("Corner Shop") : QString());
        QVERIFY2(state.addressError().contains(error), qPrintable(state.addressError()));
        QCOMPARE(state.addressError().isEmpty(), error.isEmpty());
        QCOMPARE(state.address(), address);
        QCOMPARE(state.shopName(), QStringLiteral("Corner Shop"));
        QCOMPARE(state.connectionKind(), int(kind));
    }

    // The error follows the typing once shown, and goes when the address is mended.
    void errorClearsWhenMended() {
        PrinterSettingsState state;
        fillIn(state, QStringLiteral("10.0.0.9:99999"));
        QVERIFY(!state.save());
        QVERIFY(!state.addressError().isEmpty());
        state.setAddress(QStringLiteral("10.0.0.9:9100"));
        QVERIFY(state.addressError().isEmpty());
        QVERIFY(state.save());
    }

    // The preview is the receipt at the paper's width: 80 mm paper is wider than 58 mm, and the
    // same paper with more columns draws the same width.
    void previewFollowsThePaper() {
        PrinterSettingsState state;
        fillIn(state, QString());
        QSignalSpy redrawn(&state, &PrinterSettingsState::previewChanged);
        state.setPaper(int(Paper::Paper58mm));
        QCOMPARE(state.preview()->columns(), 32);
        const QImage narrow = state.preview()->image();
        state.setPaper(int(Paper::Paper80mm));
        QCOMPARE(state.preview()->columns(), 48);
        const QImage wide = state.preview()->image();
        state.setPaper(int(Paper::Paper80mmWideFont));
        QCOMPARE(state.preview()->columns(), 42);
        QCOMPARE(redrawn.size(), 3);

        QVERIFY(!narrow.isNull() && !wide.isNull());
        QCOMPARE(narrow.width() * 80 / 58, wide.width());
        QCOMPARE(state.preview()->image().width(), wide.width());
        // A longer footer makes a longer receipt.
        const int height = state.preview()->image().height();
        state.setFooter(QStringLiteral("Thank you!\nGoods sold are not returnable."));
        QVERIFY(state.preview()->image().height() > height);
    }

    // The test page goes through the connection as typed; the printer's paper shows the page at
    // the chosen width, and the outcome is told in words.
    void testPagePrintsOnTheChosenPrinter() {
        FakeReceiptPrinter printer;
        PrinterSettingsState state;
        fillIn(state, QStringLiteral("127.0.0.1:%1").arg(printer.port()));
        state.setPaper(int(Paper::Paper58mm));

        QCOMPARE(printTestPage(state), QStringLiteral("The test page was printed."));
        QVERIFY(state.testPagePrinted());
        EscPosPaper paper(32);
        QVERIFY(paper.feed(printer.received()));
        const QStringList text = paper.text();
        QVERIFY2(text.contains(QStringLiteral("   Test page")), qPrintable(text.join(u'\n')));
        QVERIFY(text.contains(QStringLiteral("          Corner Shop")));
        QVERIFY(text.contains(QStringLiteral("     Plot 4, Market Street")));
        QVERIFY(text.contains(QStringLiteral("58 mm paper, 32 characters")));
        QVERIFY(text.contains(QStringLiteral("12345678901234567890123456789012")));
        QVERIFY(text.contains(QStringLiteral("Left                       Right")));
        QCOMPARE(text.last(), QStringLiteral("<cut>"));
    }

    // A printer that refuses, or one out of paper, is reported as such; a bad address never
    // reaches the network.
    void testPageProblemsInWords() {
        PrinterSettingsState state;
        const quint16 closed = FakeReceiptPrinter::closedPort();
        fillIn(state, QStringLiteral("127.0.0.1:%1").arg(closed));
        QCOMPARE(printTestPage(state),
                 QStringLiteral("The test page was not printed. The printer at 127.0.0.1:%1 "
                                "refused the connection.")
                     .arg(closed));
        QVERIFY(!state.testPagePrinted());
        QVERIFY(!state.testPageBusy());

        FakeReceiptPrinter outOfPaper(FakeReceiptPrinter::State::PaperOut);
        state.setAddress(QStringLiteral("127.0.0.1:%1").arg(outOfPaper.port()));
        QCOMPARE(printTestPage(state),
                 QStringLiteral("The test page was not printed. The printer is out of paper."));

        state.setAddress(QStringLiteral("127.0.0.1:70000"));
        QVERIFY(printTestPage(state).contains(QStringLiteral("a port from 1 to 65535")));
        QVERIFY(state.addressError().contains(QStringLiteral("a port from 1 to 65535")));
    }

    // "Save as PDF" puts the test page in the chosen folder and says where.
    void testPageAsPdf() {
        QTemporaryDir folder;
        PrinterSettingsState state;
        fillIn(state, QString());
        state.setConnectionKind(int(Kind::PdfFile));
        state.setAddress(folder.path());
        const QString file = folder.filePath(QStringLiteral("receipt-test-page.pdf"));
        QCOMPARE(
            printTestPage(state),
            QStringLiteral("The test page was saved as %1.").arg(QDir::toNativeSeparators(file)));
        QVERIFY(QFileInfo(file).size() > 0);
    }
};

OSTREL_TEST_MAIN(TestPrinterSettingsState)
#include "tst_printer_settings_state.moc"
