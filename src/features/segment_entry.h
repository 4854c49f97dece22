#pragma once

#include <QObject>
#include <QString>
#include <qqmlintegration.h>

// One segment of the kit's SegmentedButtons: its label and, optionally, a Material Icons name.
struct SegmentEntry {
    Q_GADGET
    QML_VALUE_TYPE(segmentEntry)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
public:
    QString label;
    QString icon;

    bool operator==(const SegmentEntry&) const = default;
};
