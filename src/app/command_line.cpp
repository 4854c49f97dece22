#include "command_line.h"

#include <QCommandLineParser>

CommandLine CommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Ostrel Retail: point of sale and back office"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption selfTest(
        QStringLiteral("self-test"),
        QStringLiteral("Load the user interface, report errors and quit."));
    const QCommandLineOption gallery(QStringLiteral("gallery"),
                                     QStringLiteral("Show the gallery of interface controls."));
    parser.addOption(selfTest);
    parser.addOption(gallery);
    parser.process(arguments);

    CommandLine options;
    options.selfTest = parser.isSet(selfTest);
    options.gallery = parser.isSet(gallery);
    return options;
}
