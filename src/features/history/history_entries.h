#pragma once

#include <QObject>
#include <QString>
#include <qqmlintegration.h>

// The Sales view's rows as QML reads them.

// One sale or return of the list, its texts ready to show. `local`: from this till's journal
// (it can be opened); otherwise a sale of another till as the server lists it.
struct SaleHistoryRow {
    Q_GADGET
    QML_VALUE_TYPE(saleHistoryRow)
    Q_PROPERTY(QString saleId MEMBER saleId CONSTANT)
    Q_PROPERTY(QString receiptNumber MEMBER receiptNumber CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)
    Q_PROPERTY(QString totalText MEMBER totalText CONSTANT)
    Q_PROPERTY(QString syncText MEMBER syncText CONSTANT)
    Q_PROPERTY(bool isReturn MEMBER isReturn CONSTANT)
    Q_PROPERTY(bool local MEMBER local CONSTANT)
public:
    QString saleId;
    QString receiptNumber;
    QString detail; // time, cashier
    QString totalText;
    QString syncText; // "", "Waiting to sync", "Refused: …", "Other till"
    bool isReturn = false;
    bool local = true;

    bool operator==(const SaleHistoryRow&) const = default;
};

// One line of the opened sale: what was sold, what is left to take back, and what this return
// takes back of it.
struct SaleHistoryLine {
    Q_GADGET
    QML_VALUE_TYPE(saleHistoryLine)
    Q_PROPERTY(int line MEMBER line CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString soldText MEMBER soldText CONSTANT)
    Q_PROPERTY(QString amountText MEMBER amountText CONSTANT)
    Q_PROPERTY(double leftToReturn MEMBER leftToReturn CONSTANT)
    Q_PROPERTY(double returning MEMBER returning CONSTANT)
public:
    int line = 0;
    QString name;
    QString soldText;   // "2 x 1,000"
    QString amountText; // the line's amount
    double leftToReturn = 0;
    double returning = 0;

    bool operator==(const SaleHistoryLine&) const = default;
};
