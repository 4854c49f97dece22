/*
 * Declares the program's options, parses the arguments and copies the result into a plain
 * CommandLine. The server's address is the one value with a second source, the environment, whose
 * text the caller passes in.
 */
#include "command_line.h"

#include "services/server_choice.h"

#include <QCommandLineParser>

CommandLine CommandLine::parse(const QStringList& arguments, const QString& environmentServer) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Ostrel Retail: point of sale and back office\n\n"
                       "Environment:\n"
                       "  %1=URL  the shop server's address, like --server (the option wins)")
            .arg(QLatin1String(ServerChoice::environmentVariable)));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption selfTest(
        QStringLiteral("self-test"),
        QStringLiteral("Load the user interface, report errors and quit."));
    const QCommandLineOption gallery(QStringLiteral("gallery"),
                                     QStringLiteral("Show the gallery of interface controls."));
    const QCommandLineOption server(
        QStringLiteral("server"),
        QStringLiteral("Use the shop server at <URL> (e.g. https://192.168.1.20:8443) and keep it "
                       "as the till's choice; its certificate is checked before sign-in."),
        QStringLiteral("URL"));
    const QCommandLineOption sell(QStringLiteral("sell"),
                                  QStringLiteral("Open the Sell area first after sign-in."));
    // The help text lists the options in the order they are added.
    parser.addOption(selfTest);
    parser.addOption(sell);
    parser.addOption(gallery);
    parser.addOption(server);
    // process() ends the program itself for --help, --version and unknown options, so the code
    // below sees only valid arguments. It needs the application object to exist already.
    parser.process(arguments);

    CommandLine options;
    options.selfTest = parser.isSet(selfTest);
    options.gallery = parser.isSet(gallery);
    options.sell = parser.isSet(sell);
    // isSet() decides, not the value: an empty --server still wins over the environment.
    options.server = parser.isSet(server) ? parser.value(server) : environmentServer.trimmed();
    return options;
}
