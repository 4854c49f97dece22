#pragma once

#include <QStringList>

// What the app was asked to do on its command line.
struct CommandLine {
    bool selfTest = false; // load the root QML, report any load error through the exit code, quit
    bool gallery = false;  // show the UI kit's gallery instead of the app

    static CommandLine parse(const QStringList& arguments);
};
