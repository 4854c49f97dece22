#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <qqmlintegration.h>

// One figure card of an area's header: what it counts, the figure as shown, a Material Icons name
// and its accent colour. `action` names what tapping the card does; empty for a card that is only
// a figure.
struct MetricTile {
    Q_GADGET
    QML_VALUE_TYPE(metricTile)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(QString action MEMBER action CONSTANT)
public:
    QString label;
    QString value;
    QString icon;
    QColor color;
    QString action;

    bool operator==(const MetricTile&) const = default;
};
