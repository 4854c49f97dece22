#pragma once

#include <QString>
#include <qqmlintegration.h>

// One pay-in or pay-out of the open shift as its list shows it.
struct ShiftMovementRow {
    Q_GADGET
    QML_VALUE_TYPE(shiftMovementRow)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString amount MEMBER amount)
    Q_PROPERTY(QString reason MEMBER reason)
    Q_PROPERTY(QString detail MEMBER detail)

public:
    QString kind;   // "Pay-in" or "Pay-out"
    QString amount; // money text
    QString reason;
    QString detail; // local time and who
    bool operator==(const ShiftMovementRow&) const = default;
};
