#pragma once

#include <QObject>
#include <QString>
#include <qqmlintegration.h>

// The dashboard's rows as QML reads them.

// One quick action card; `action` names what tapping it does ("sell", "inventory", "documents").
struct QuickAction {
    Q_GADGET
    QML_VALUE_TYPE(quickAction)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(bool highlighted MEMBER highlighted CONSTANT)
    Q_PROPERTY(QString action MEMBER action CONSTANT)
public:
    QString title;
    QString subtitle;
    QString icon;
    bool highlighted = false;
    QString action;

    bool operator==(const QuickAction&) const = default;
};

// One product that needs restocking: its avatar letter, name, SKU and "N left". (Not `left`: a
// delegate's role property of that name would clash with Item's anchor line.)
struct StockAttentionLine {
    Q_GADGET
    QML_VALUE_TYPE(stockAttentionLine)
    Q_PROPERTY(QString letter MEMBER letter CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString sku MEMBER sku CONSTANT)
    Q_PROPERTY(QString stockLeft MEMBER stockLeft CONSTANT)
public:
    QString letter;
    QString name;
    QString sku;
    QString stockLeft;

    bool operator==(const StockAttentionLine&) const = default;
};

// One recent receipt: its number, "HH:mm · method" and the total as money text.
struct RecentReceipt {
    Q_GADGET
    QML_VALUE_TYPE(recentReceipt)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString amount MEMBER amount CONSTANT)
public:
    QString title;
    QString subtitle;
    QString amount;

    bool operator==(const RecentReceipt&) const = default;
};
