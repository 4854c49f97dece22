#pragma once

#include <QString>
#include <QStringList>

// What the app was asked to do on its command line.
struct CommandLine {
    bool selfTest = false; // load the root QML, report any load error through the exit code, quit
    bool gallery = false;  // show the UI kit's gallery instead of the app
    bool sell = false;     // open the Sell area first after sign-in (a till that only sells)
    // The shop server's address as given with --server, else in the environment variable; empty
    // when neither names one.
    QString server;

    // `environmentServer` is the environment variable's value (empty when unset).
    static CommandLine parse(const QStringList& arguments, const QString& environmentServer = {});
};
