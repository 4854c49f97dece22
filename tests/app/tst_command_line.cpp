// The server named on the command line or in the environment: the option wins.
#include "app/command_line.h"
#include "test_program.h"

#include <QtTest>

// Feeds argument lists and an environment text to CommandLine::parse and compares the server
// address that comes out. Each data row is one combination of the two sources, and no row needs an
// app or a server running.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void serverAddress_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("server");
        // The program's name comes first, as in argv, and options follow it.
        const QString app = QStringLiteral("ostrel-retail");
        QTest::newRow("neither") << QStringList{app} << QString() << QString();
        QTest::newRow("option") << QStringList{app, "--server", "https://a.example"} << QString()
                                << "https://a.example";
        // Only the part after the equals sign is the value; the port's colon stays, and no scheme
        // is added.
        QTest::newRow("option with =")
            << QStringList{app, "--server=a.example:8443"} << QString() << "a.example:8443";
        // The spaces around the environment's value are trimmed away.
        QTest::newRow("environment") << QStringList{app} << " https://b.example "
                                     << "https://b.example";
        QTest::newRow("both: the option wins")
            << QStringList{app, "--server", "https://a.example"} << "https://b.example"
            << "https://a.example";
    }
    void serverAddress() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(QString, server);
        const CommandLine options = CommandLine::parse(arguments, environment);
        QCOMPARE(options.server, server);
        // Naming a server must not switch on either of these modes.
        QVERIFY(!options.selfTest && !options.gallery);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
