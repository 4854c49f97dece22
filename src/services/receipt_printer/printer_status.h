#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// What a printer said about itself, read from its status bytes.
struct PrinterStatus {
    bool offline = false;
    bool coverOpen = false;
    bool paperOut = false;
    bool paperNearEnd = false;
    bool drawerSignalHigh = false; // the drawer's open/closed switch, as the drawer wires it

    // The real-time request sent before a job (DLE EOT 1, 2 and 4) and how many answer bytes
    // it brings back.
    static QByteArray request();
    static constexpr int answerSize = 3;

    // Reads the three answers to request(); nothing when they are not status bytes.
    static std::optional<PrinterStatus> fromRealTimeAnswers(const QByteArray& answers);

    // Reads the answer to GS r 1 (paper sensor) or GS r 2 (drawer connector).
    static std::optional<PrinterStatus> fromPaperSensor(unsigned char answer);
    static std::optional<PrinterStatus> fromDrawerConnector(unsigned char answer);

    // Why nothing can be printed, in words ("The printer is out of paper."), or empty.
    QString problem() const;
    // What the user should know though printing goes on ("The paper is nearly out.").
    QStringList warnings() const;
};
