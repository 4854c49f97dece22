#pragma once

#include <QString>
#include <QStringList>

// How a print job ended: printed, or why not in words a cashier understands.
struct PrintOutcome {
    bool printed = false;
    QString error;        // empty when printed
    QStringList warnings; // worth telling even though it printed ("paper nearly out")

    static PrintOutcome success(QStringList warnings = {}) {
        return {true, {}, std::move(warnings)};
    }
    static PrintOutcome failure(QString error) { return {false, std::move(error), {}}; }
};
