// The printer settings: kept in the preferences file across restarts, their defaults, the
// network address forms, the PDF file name that stays inside its folder, and the connection made
// for each kind.
#include "services/receipt_printer/driver_printer_connection.h"
#include "services/receipts/receipt_settings.h"
#include "test_program.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Kind = ReceiptSettings::ConnectionKind;

// Settings here sit on a Preferences file in a temporary folder made by the test itself, so no
// stored value passes from one test to another. The address parser and the PDF path are static
// functions and are checked through tables of rows without a settings object. A row's columns must
// be fetched under the names and types its _data function declares.
class TestReceiptSettings : public QObject {
    Q_OBJECT

private slots:
    void keptAcrossRestarts() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("prefs.ini"));
        {
            // ReceiptSettings works through a pointer to these preferences, so they are declared
            // first and destroyed last. The inner block ends both objects before the same file is
            // opened again, which makes the later reads depend on what reached the file.
            Preferences preferences(file);
            ReceiptSettings settings(&preferences);
            // The spy must exist before the first setter, since it counts only signals emitted
            // after it is connected.
            QSignalSpy changed(&settings, &ReceiptSettings::changed);
            settings.setConnectionKind(Kind::Network);
            settings.setAddress(QStringLiteral("192.168.1.50:9101"));
            settings.setPaper(ReceiptSettings::Paper::Paper58mm);
            settings.setShopName(QStringLiteral("Corner Shop"));
            // The text holds an empty line and padding around its last line. shopAddressLines() is
            // expected to drop the one and trim the other, leaving two lines.
            settings.setShopAddress(QStringLiteral("Plot 4, Main Street\n\n  Kampala  "));
            settings.setFooter(QStringLiteral("Thank you!"));
            settings.setPrintAutomatically(false);
            settings.setOpenDrawerAfterCashSale(false);
            // Eight setters ran, each with a value that differs from what was held before, so each
            // adds one signal. A further setter added above must raise both counts.
            QCOMPARE(changed.count(), 8);
            settings.setShopName(QStringLiteral("Corner Shop"));
            QCOMPARE(changed.count(), 8); // the same value is no change
        }
        Preferences preferences(file);
        ReceiptSettings settings(&preferences);
        QCOMPARE(settings.connectionKind(), Kind::Network);
        QCOMPARE(settings.address(), QStringLiteral("192.168.1.50:9101"));
        QCOMPARE(settings.paper(), ReceiptSettings::Paper::Paper58mm);
        // The width follows from the stored paper: 58 mm gives 32 columns, while the untouched
        // default in defaults() gives 48.
        QCOMPARE(settings.columns(), 32);
        QCOMPARE(settings.shopName(), QStringLiteral("Corner Shop"));
        QCOMPARE(settings.shopAddressLines(),
                 (QStringList{QStringLiteral("Plot 4, Main Street"), QStringLiteral("Kampala")}));
        QCOMPARE(settings.footerLines(), QStringList{QStringLiteral("Thank you!")});
        QCOMPARE(settings.printAutomatically(), false);
        QCOMPARE(settings.openDrawerAfterCashSale(), false);
    }

    // A new till prints nothing; once a printer is set, printing and the drawer are on unless the
    // user turned them off.
    void defaults() {
        QTemporaryDir folder;
        Preferences preferences(folder.filePath(QStringLiteral("prefs.ini")));
        ReceiptSettings settings(&preferences);
        QCOMPARE(settings.hasPrinter(), false);
        // Without a printer the drawer answers false while automatic printing already answers
        // true. That nothing prints on a new till therefore rests on hasPrinter() and the null
        // connection, not on the printing switch.
        QCOMPARE(settings.openDrawerAfterCashSale(), false);
        QCOMPARE(settings.printAutomatically(), true);
        QCOMPARE(settings.columns(), 48);
        QVERIFY(!settings.makeConnection());
        settings.setConnectionKind(Kind::Network);
        // Only the connection kind was changed, yet the drawer's answer went from false to true:
        // the getter depends on the kind as well as on the user's own choice.
        QCOMPARE(settings.openDrawerAfterCashSale(), true);
        QCOMPARE(settings.canOpenDrawer(), true);
        settings.setConnectionKind(Kind::PdfFile);
        QCOMPARE(settings.canOpenDrawer(), false);
        // A PDF file has no raw byte channel, hence no drawer to open; makeConnection() still
        // gives a connection, the driver kind. The temporary it returns lives until the end of the
        // statement, long enough for the cast.
        QVERIFY(!settings.makeRawConnection());
        QVERIFY(dynamic_cast<DriverPrinterConnection*>(settings.makeConnection().get()));
    }

    void networkAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // Port 9100 is filled in when the text names none, for a plain host and for a bracketed
        // IPv6 address alike.
        QTest::newRow("host alone takes 9100") << "192.168.1.50" << true << "192.168.1.50" << 9100;
        QTest::newRow("host and port") << " printer.local:9101 " << true << "printer.local" << 9101;
        QTest::newRow("IPv6 in brackets") << "[::1]:9200" << true << "::1" << 9200;
        QTest::newRow("IPv6 without port") << "[fe80::1]" << true << "fe80::1" << 9100;
        // Valid ports run from 1 to 65535, and these two rows stand just outside each end. In
        // refused rows the host and port are fillers that networkAddress() does not compare.
        QTest::newRow("port 0") << "host:0" << false << "" << 0;
        QTest::newRow("port too large") << "host:65536" << false << "" << 0;
        QTest::newRow("empty") << "" << false << "" << 0;
        QTest::newRow("blank inside") << "my printer" << false << "" << 0;
        // Colons inside an IPv6 address can't be told from the one before a port, so it is
        // accepted only in brackets.
        QTest::newRow("bare IPv6") << "::1" << false << "" << 0;
    }

    void networkAddress() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, host);
        QFETCH(int, port);
        const auto address = ReceiptSettings::parseNetworkAddress(text);
        QCOMPARE(address.has_value(), valid);
        // A failed QCOMPARE leaves the function, so at this point has_value() equals valid and the
        // optional may be dereferenced.
        if (valid) {
            QCOMPARE(address->host, host);
            QCOMPARE(int(address->port), port);
        }
    }

    // The receipt number names the PDF: nothing in it may lead out of the chosen folder.
    void pdfFileStaysInItsFolder_data() {
        QTest::addColumn<QString>("jobName");
        QTest::addColumn<QString>("file");
        QTest::newRow("receipt number") << "T7K-000123"
                                        << "receipt-T7K-000123.pdf";
        // Dots and slashes are dropped and the letters kept: "../../etc/passwd" becomes
        // "etcpasswd". The hyphen in "T7K-000123" survives.
        QTest::newRow("parent folder") << "../../etc/passwd"
                                       << "receipt-etcpasswd.pdf";
        QTest::newRow("absolute path") << "/tmp/x"
                                       << "receipt-tmpx.pdf";
    }

    void pdfFileStaysInItsFolder() {
        QFETCH(QString, jobName);
        QFETCH(QString, file);
        QCOMPARE(ReceiptSettings::pdfFilePath(QStringLiteral("/srv/receipts"), jobName),
                 QStringLiteral("/srv/receipts/") + file);
        // An empty job name still has to give a usable file in the folder, so only its beginning
        // and ending are fixed here.
        const QString unnamed = ReceiptSettings::pdfFilePath(QStringLiteral("/srv/receipts"), {});
        QVERIFY(unnamed.startsWith(QStringLiteral("/srv/receipts/receipt-")));
        QVERIFY(unnamed.endsWith(QStringLiteral(".pdf")));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestReceiptSettings)
#include "tst_receipt_settings.moc"
