// A receipt printer for a machine without one: listens on a loopback port and writes what each
// print job would put on paper to the terminal, cuts and drawer pulses included.
//
//   ostrel-fake-receipt-printer [--port 9100] [--columns 48] [--state ready|paper-out|...]
#include "escpos_paper.h"
#include "fake_receipt_printer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMap>
#include <QTextStream>

// Checks the options before anything listens, then leaves the work to the event loop: each
// connection that closes delivers its bytes as one job, which is rendered and printed in the
// handler below.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A receipt printer on 127.0.0.1 that shows its paper in the terminal."));
    parser.addHelpOption();
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("Loopback port to listen on."),
                                  QStringLiteral("port"), QStringLiteral("9100"));
    const QCommandLineOption columns({QStringLiteral("c"), QStringLiteral("columns")},
                                     QStringLiteral("Characters per line (32, 42 or 48)."),
                                     QStringLiteral("columns"), QStringLiteral("48"));
    // The keys are both the accepted values and the list in the help text, which QMap keeps
    // sorted. NeverReads has no key, so it cannot be chosen here.
    const QMap<QString, FakeReceiptPrinter::State> states{
        {QStringLiteral("ready"), FakeReceiptPrinter::State::Ready},
        {QStringLiteral("paper-out"), FakeReceiptPrinter::State::PaperOut},
        {QStringLiteral("paper-near-end"), FakeReceiptPrinter::State::PaperNearEnd},
        {QStringLiteral("cover-open"), FakeReceiptPrinter::State::CoverOpen},
        {QStringLiteral("silent"), FakeReceiptPrinter::State::Silent},
    };
    const QCommandLineOption state(
        {QStringLiteral("s"), QStringLiteral("state")},
        QStringLiteral("What the printer answers to status requests: %1.")
            .arg(QStringList(states.keys()).join(QStringLiteral(", "))),
        QStringLiteral("state"), QStringLiteral("ready"));
    parser.addOptions({port, columns, state});
    parser.process(app);

    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    const int columnCount = parser.value(columns).toInt();
    // toInt gives 0 for text such as "abc", so the lower bound on columns also catches input that
    // is no number. The upper bound on the port guards the narrowing to quint16 below, where 70000
    // would turn into 4464.
    if (!portOk || portNumber == 0 || portNumber > 65535 || columnCount < 1 ||
        !states.contains(parser.value(state))) {
        // showHelp ends the process with exit code 2, so the code below sees only checked values.
        parser.showHelp(2);
    }

    QTextStream out(stdout);
    // The constructor listens at once and ends the program through qFatal when it cannot, so the
    // greeting appears only once the port is open.
    FakeReceiptPrinter printer(states.value(parser.value(state)), quint16(portNumber));
    out << "Fake receipt printer on 127.0.0.1:" << printer.port() << ", " << columnCount
        << " columns. Ctrl+C stops it." << Qt::endl;
    QObject::connect(&printer, &FakeReceiptPrinter::jobReceived, [&](const QByteArray& job) {
        // A new paper for each job, so bold, justification or an unfinished command never carries
        // over from one connection to the next.
        EscPosPaper paper(columnCount);
        paper.feed(job);
        const QString rule(columnCount, u'=');
        out << rule << '\n';
        for (const QString& line : paper.text()) {
            out << line << '\n';
        }
        for (const QString& problem : paper.problems()) {
            out << "(not understood: " << problem << ")\n";
        }
        // Qt::endl flushes the stream, so the job shows as soon as its connection closes.
        out << rule << Qt::endl;
    });
    return app.exec();
}
