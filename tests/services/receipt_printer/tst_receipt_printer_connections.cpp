// Every way to a printer against a real counterpart: a network printer on loopback, a serial
// cable and a device file made of pseudo-terminals, and a PDF read back as text.
#include "escpos_paper.h"
#include "fake_receipt_printer.h"
#include "pty_pair.h"
#include "services/receipt_printer/device_file_printer_connection.h"
#include "services/receipt_printer/driver_printer_connection.h"
#include "services/receipt_printer/escpos_encoder.h"
#include "services/receipt_printer/printer_status.h"
#include "services/receipt_printer/serial_printer_connection.h"
#include "services/receipt_printer/tcp_printer_connection.h"
#include "test_program.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

using namespace receipt;
using namespace std::chrono_literals;
using State = FakeReceiptPrinter::State;

// Sends one sample receipt through the TCP, serial, device file and driver connections and checks
// both the PrintOutcome and what arrived at the other end. print() takes a document and a profile,
// send() takes finished bytes, and both return a future that outcomeOf waits for while events keep
// running. Where bytes arrive, they are compared with a fresh encoding of the same receipt and
// read as paper against samplePaper; the driver's PDF is compared as text. Failures are checked by
// their exact wording, and stalled network printers also by the time taken.
Q_DECLARE_METATYPE(FakeReceiptPrinter::State)

namespace {

// Builds an equal document at each call, so a test can print one and encode another for the
// expected bytes. A change here needs the same change in samplePaper, which spells out the result
// at 32 columns.
Document sampleReceipt() {
    return Document()
        .text(QStringLiteral("OSTREL SHOP"), Align::Center, {true, 2, 2})
        .text(QStringLiteral("Plot 12, Kampala Road"), Align::Center)
        .separator()
        .row(QStringLiteral("Sugar 1kg x2"), QStringLiteral("9,000"))
        .row(QStringLiteral("Fresh whole milk long life 500ml"), QStringLiteral("2,000"))
        .separator()
        .row(QStringLiteral("TOTAL"), QStringLiteral("11,000"), {true})
        .feed(1)
        .text(QStringLiteral("Thank you"), Align::Center)
        .cut()
        .drawerPulse();
}

// The sample receipt on 58 mm paper, as the customer reads it.
const QStringList samplePaper{
    "  OSTREL SHOP", // double width: 16 (wide) characters to the line
    "     Plot 12, Kampala Road",
    QString(32, u'-'),
    "Sugar 1kg x2               9,000",
    "Fresh whole milk long life 2,000",
    "500ml",
    QString(32, u'-'),
    "TOTAL                     11,000",
    "",
    "           Thank you",
    "<cut>",
    "<drawer pin 2: 100 ms on, 200 ms off>",
};

// Waits for a job's outcome while the event loop runs, as the app's interface thread would.
PrintOutcome outcomeOf(QFuture<PrintOutcome> future, int timeoutMs = 15000) {
    // The wait has to run events, not block: the serial and device tests read their end of the
    // cable in slots on this same thread, and a status request would otherwise go unanswered.
    QElapsedTimer waited;
    waited.start();
    while (!future.isFinished() && waited.elapsed() < timeoutMs) {
        QTest::qWait(10);
    }
    // Asking an unfinished future for its result would block for good, so a job that hangs becomes
    // an ordinary failure with its own message.
    return future.isFinished() ? future.result()
                               : PrintOutcome::failure("the test gave up waiting");
}

// The short time-outs keep the failure tests quick. Asking for the status is left as it is by
// default, which the network tests rely on: they expect the request in front of the job.
TcpPrinterConnection::Settings loopbackPrinter(quint16 port) {
    TcpPrinterConnection::Settings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.connectTimeout = 2s;
    settings.ioTimeout = 700ms;
    return settings;
}

// Status requests leave no mark on the text, so an empty list means that nothing was printed, even
// if the printer was asked for its state. The default width is that of 58 mm paper.
QStringList paperOf(const QByteArray& bytes, int columns = 32) {
    EscPosPaper paper(columns);
    paper.feed(bytes);
    return paper.text();
}

} // namespace

class TestReceiptPrinterConnections : public QObject {
    Q_OBJECT
private slots:
    void networkPrinterPrints_data();
    void networkPrinterPrints();
    void networkPrinterProblemsInWords_data();
    void networkPrinterProblemsInWords();
    void networkPrinterThatStopsReadingTimesOut();
    void serialPrinterPrints();
    void devicePrinterAsksStatusFirst_data();
    void devicePrinterAsksStatusFirst();
    void missingDeviceFails();
    void driverModeWritesTheSameLinesToPdf();
};

void TestReceiptPrinterConnections::networkPrinterPrints_data() {
    QTest::addColumn<State>("state");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("ready") << State::Ready << QStringList();
    // A warning goes with a successful outcome: the receipt is still printed in full.
    QTest::newRow("paper nearly out: prints and says so")
        << State::PaperNearEnd << QStringList{"The printer's paper is nearly out."};
}

void TestReceiptPrinterConnections::networkPrinterPrints() {
    QFETCH(State, state);
    QFETCH(QStringList, warnings);
    FakeReceiptPrinter printer(state);
    TcpPrinterConnection connection(loopbackPrinter(printer.port()));
    const PrinterProfile profile = PrinterProfile::paper58mm();

    const QFuture<PrintOutcome> future = connection.print(sampleReceipt(), profile);
    QVERIFY(!future.isFinished()); // the job runs elsewhere; this thread goes on
    const PrintOutcome outcome = outcomeOf(future);
    QVERIFY2(outcome.printed, qPrintable(outcome.error));
    QCOMPARE(outcome.warnings, warnings);

    // Encoded a second time from an equal receipt, which gives the expected bytes without asking
    // the connection what it sent.
    const QByteArray job = encodeEscPos(sampleReceipt(), profile);
    // The job can be reported as done before the other side has read the last bytes, so the size
    // is waited for first. The full comparison then runs once, on complete data.
    QTRY_COMPARE(printer.received().size(), PrinterStatus::request().size() + job.size());
    QCOMPARE(printer.received(), PrinterStatus::request() + job);
    EscPosPaper paper(profile.columns);
    paper.feed(printer.received());
    // The three requests arrive in this order, and PrinterStatus reads the answers by the same
    // order.
    QCOMPARE(paper.statusRequests(), QByteArray("\x01\x02\x04"));
    QCOMPARE(paper.text(), samplePaper);
}

void TestReceiptPrinterConnections::networkPrinterProblemsInWords_data() {
    QTest::addColumn<State>("state");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<QString>("error");
    // %1 takes the port, which is known only when the test runs. The printer's state plays no part
    // in this row, as the connection goes to another port.
    QTest::newRow("nobody listens")
        << State::Ready << true << "The printer at 127.0.0.1:%1 refused the connection.";
    QTest::newRow("out of paper") << State::PaperOut << false << "The printer is out of paper.";
    QTest::newRow("cover open") << State::CoverOpen << false << "The printer's cover is open.";
    // This row and the next expect the same words: a request of a few bytes fits into the socket
    // buffers, so even a printer that never reads seems to accept it, and what runs out is the
    // wait for the answer.
    QTest::newRow("never answers the status request")
        << State::Silent << false << "The printer did not answer in time.";
    QTest::newRow("accepts and never reads")
        << State::NeverReads << false << "The printer did not answer in time.";
}

void TestReceiptPrinterConnections::networkPrinterProblemsInWords() {
    QFETCH(State, state);
    QFETCH(bool, closedPort);
    QFETCH(QString, error);
    FakeReceiptPrinter printer(state);
    // The fake printer runs even when the closed port is used, so the last check can still show
    // that nothing came to it.
    const quint16 port = closedPort ? FakeReceiptPrinter::closedPort() : printer.port();
    TcpPrinterConnection connection(loopbackPrinter(port));

    QElapsedTimer elapsed;
    elapsed.start();
    const PrintOutcome outcome = outcomeOf(connection.print(sampleReceipt(), PrinterProfile()));
    QVERIFY(!outcome.printed);
    // The port is filled in only for the closed port's message; the others have no place for it.
    QCOMPARE(outcome.error, closedPort ? error.arg(port) : error);
    // Bounded by the 700 ms time-out (with room for a busy machine), never the job's whole wait.
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
    // Nothing reached the paper; at most the status was asked for.
    QTest::qWait(50);
    QCOMPARE(paperOf(printer.received()), QStringList());
}

// Covers the time-out while writing. It needs a job too large for the buffers, since a small one
// would be accepted by the system and the stalled printer would go unnoticed.
void TestReceiptPrinterConnections::networkPrinterThatStopsReadingTimesOut() {
    FakeReceiptPrinter printer(State::NeverReads);
    TcpPrinterConnection::Settings settings = loopbackPrinter(printer.port());
    // With the status asked for, print() gives up on this printer with "did not answer in time",
    // before the receipt is sent. Turning it off leaves the write as the part that stalls.
    settings.askStatus = false;
    TcpPrinterConnection connection(settings);
    // Far more than the socket buffers on both sides hold.
    const QByteArray job(64 * 1024 * 1024, 'x');

    QElapsedTimer elapsed;
    elapsed.start();
    const PrintOutcome outcome = outcomeOf(connection.send(job));
    QVERIFY(!outcome.printed);
    // A different sentence from the unanswered status request, so the cashier's message tells
    // which of the two steps stalled.
    QCOMPARE(outcome.error, "The printer did not take the receipt in time.");
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
}

void TestReceiptPrinterConnections::serialPrinterPrints() {
    // Two joined pseudo-terminals stand in for the cable: the connection opens the first end, and
    // the test listens as the printer on the second.
    PtyPair cable;
    QVERIFY2(cable.isReady(), qPrintable(cable.error()));
    QSerialPort printerSide;
    printerSide.setPortName(cable.second());
    QVERIFY2(printerSide.open(QIODevice::ReadOnly), qPrintable(printerSide.errorString()));
    QByteArray received;
    // Bytes may come in many pieces, so they are gathered. The slot runs while outcomeOf and the
    // waiting comparison below let events through.
    connect(&printerSide, &QSerialPort::readyRead, this,
            [&] { received += printerSide.readAll(); });

    SerialPrinterConnection::Settings settings;
    settings.portName = cable.first();
    settings.baudRate = 19200;
    // A pseudo-terminal has no handshake lines, so waiting for a signal on them would hold the job
    // back.
    settings.flowControl = SerialPrinterConnection::FlowControl::None;
    SerialPrinterConnection connection(settings);
    const PrinterProfile profile = PrinterProfile::paper58mm();
    const PrintOutcome outcome = outcomeOf(connection.print(sampleReceipt(), profile));
    QVERIFY2(outcome.printed, qPrintable(outcome.error));

    const QByteArray job = encodeEscPos(sampleReceipt(), profile);
    // The size is that of the job alone: with these settings no status request goes ahead of it on
    // the serial line.
    QTRY_COMPARE(received.size(), job.size());
    QCOMPARE(received, job);
    QCOMPARE(paperOf(received), samplePaper);
}

void TestReceiptPrinterConnections::devicePrinterAsksStatusFirst_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("ready") << QByteArray("\x12\x12\x12") << QString();
    // The first two answers report a printer that has stopped and gone offline, the third an empty
    // paper sensor; the cashier gets the cause.
    QTest::newRow("out of paper") << QByteArray("\x1A\x32\x72") << "The printer is out of paper.";
}

void TestReceiptPrinterConnections::devicePrinterAsksStatusFirst() {
    QFETCH(QByteArray, status);
    QFETCH(QString, error);
    PtyPair cable;
    QVERIFY2(cable.isReady(), qPrintable(cable.error()));
    QSerialPort printerSide;
    printerSide.setPortName(cable.second());
    // Opened for writing too, as this printer has to answer.
    QVERIFY2(printerSide.open(QIODevice::ReadWrite), qPrintable(printerSide.errorString()));
    QByteArray received;
    connect(&printerSide, &QSerialPort::readyRead, this, [&] {
        received += printerSide.readAll();
        // Answers when the bytes so far are exactly the request. A request that comes in pieces is
        // waited for, and once the receipt follows, the gathered bytes are longer and no second
        // answer is sent.
        if (received == PrinterStatus::request()) {
            printerSide.write(status);
        }
    });

    DeviceFilePrinterConnection::Settings settings;
    settings.path = cable.first();
    settings.ioTimeout = 2s;
    DeviceFilePrinterConnection connection(settings);
    const PrintOutcome outcome =
        outcomeOf(connection.print(sampleReceipt(), PrinterProfile::paper58mm()));
    QCOMPARE(outcome.error, error);
    // An outcome has an error exactly when nothing was printed, so one column describes both.
    QCOMPARE(outcome.printed, error.isEmpty());

    // For the printer without paper, the receipt must be held back: the request may arrive, but no
    // text.
    const QStringList paper = error.isEmpty() ? samplePaper : QStringList();
    QTRY_COMPARE(paperOf(received), paper);
    // Also holds for the failing row, where the request is what led to the refusal.
    QCOMPARE(received.left(PrinterStatus::request().size()), PrinterStatus::request());
}

void TestReceiptPrinterConnections::missingDeviceFails() {
    QTemporaryDir dir;
    DeviceFilePrinterConnection::Settings settings;
    // The folder exists but the file does not. Opening must fail and not create it, or a receipt
    // for an unplugged printer would end up in a plain file and count as printed.
    settings.path = dir.filePath(QStringLiteral("lp0"));
    DeviceFilePrinterConnection connection(settings);
    const PrintOutcome outcome = outcomeOf(connection.send(QByteArray("x")));
    QVERIFY(!outcome.printed);
    QCOMPARE(outcome.error,
             QStringLiteral("Could not open the printer %1: No such file or directory")
                 .arg(settings.path));
}

void TestReceiptPrinterConnections::driverModeWritesTheSameLinesToPdf() {
    QTemporaryDir dir;
    DriverPrinterConnection::Settings settings;
    settings.pdfPath = dir.filePath(QStringLiteral("receipt.pdf"));
    DriverPrinterConnection connection(settings);
    // The extra text comes after the sample's cut, so it shows whether a cut moves on to a new
    // page.
    const PrintOutcome outcome = outcomeOf(connection.print(
        sampleReceipt().text(QStringLiteral("Next page")), PrinterProfile::paper58mm()));
    QVERIFY2(outcome.printed, qPrintable(outcome.error));

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), settings.pdfPath, QStringLiteral("-")});
    // Also false when the program could not be started, so a missing tool gives this message and
    // not a confusing difference in text.
    QVERIFY2(pdftotext.waitForFinished(10000), "pdftotext (poppler-utils) did not run");
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // pdftotext ends a page with a form feed. The pages are then taken with value(), which gives
    // an empty string for a missing one, so a PDF of one page fails the comparison and does not
    // stop the program.
    const QStringList pages = text.split(u'\f');
    QStringList lines = pages.value(0).split(u'\n');
    for (QString& line : lines) {
        while (line.endsWith(u' ')) {
            line.chop(1);
        }
    }
    // The blank rest of the page follows the last line. Empty lines further up stay, since the one
    // fed before the thanks belongs to the receipt.
    while (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    // pdftotext places indented text on its own grid, a column off at times: the lines are
    // compared without their indent. Rows and separators start at the margin and keep their
    // inner spacing, so the amounts' alignment is still checked.
    QStringList expected = samplePaper.mid(0, samplePaper.indexOf("<cut>"));
    // Both sides lose their indent in the same way; stripping one alone would make the centred
    // lines differ.
    for (QStringList* list : {&lines, &expected}) {
        for (QString& line : *list) {
            // The pattern finds the first character that is not a space, or the end of the line. "
            // Plot 12" is cut at 5, and an empty line matches at 0 and stays empty, so the search
            // always has a position to give.
            line = line.mid(line.indexOf(QRegularExpression(QStringLiteral("\\S|$"))));
        }
    }
    QCOMPARE(lines, expected);
    QCOMPARE(pages.value(1).trimmed(), QStringLiteral("Next page")); // the cut starts a page
}

OSTREL_TEST_MAIN(TestReceiptPrinterConnections)
#include "tst_receipt_printer_connections.moc"
