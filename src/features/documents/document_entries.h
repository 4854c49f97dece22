#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <qqmlintegration.h>

// The documents area's rows as QML reads them.

// One choice of a fixed list (a document type, a status): what is stored and what is shown.
struct DocumentChoice {
    Q_GADGET
    QML_VALUE_TYPE(documentChoice)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
public:
    QString value;
    QString label;

    bool operator==(const DocumentChoice&) const = default;
};

// One type filter chip of the list; `value` is a document type or "all".
struct DocumentFilterChip {
    Q_GADGET
    QML_VALUE_TYPE(documentFilterChip)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(bool selected MEMBER selected CONSTANT)
public:
    QString value;
    QString label;
    bool selected = false;

    bool operator==(const DocumentFilterChip&) const = default;
};

// One document's card in the list, its texts ready to show.
struct DocumentCardSummary {
    Q_GADGET
    QML_VALUE_TYPE(documentCardSummary)
    Q_PROPERTY(QString typeLabel MEMBER typeLabel CONSTANT)
    Q_PROPERTY(QString number MEMBER number CONSTANT)
    Q_PROPERTY(QString counterparty MEMBER counterparty CONSTANT)
    Q_PROPERTY(QString issueDate MEMBER issueDate CONSTANT)
    Q_PROPERTY(QString totalText MEMBER totalText CONSTANT)
    Q_PROPERTY(QString statusText MEMBER statusText CONSTANT)
    Q_PROPERTY(QColor statusColor MEMBER statusColor CONSTANT)
public:
    QString typeLabel;
    QString number;
    QString counterparty;
    QString issueDate;
    QString totalText;
    QString statusText;
    QColor statusColor;

    bool operator==(const DocumentCardSummary&) const = default;
};

// One item of a document's sheet: the description, "quantity × unit price" and the line total.
struct DocumentItemLine {
    Q_GADGET
    QML_VALUE_TYPE(documentItemLine)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)
    Q_PROPERTY(QString lineTotal MEMBER lineTotal CONSTANT)
public:
    QString description;
    QString detail;
    QString lineTotal;

    bool operator==(const DocumentItemLine&) const = default;
};
