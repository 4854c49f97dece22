#pragma once

#include "discount.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

class PosPageState;

// Discounts at the counter: a line's or the whole cart's, typed as an amount or a percentage,
// under the shop's limit for cashiers. Beyond the limit an administrator approves on the spot with
// their user name and password, checked by the server; out of reach of it only an administrator
// signed in on the till can give such a discount. Remembers who gave the cart's discounts and who
// approved them, for the sale's record.
class DiscountDesk : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the Sell area's state")
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    // Why the last discount was not given; empty after one was.
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    // The last discount was beyond the limit: an administrator's name and password are asked.
    Q_PROPERTY(bool needsApproval READ needsApproval NOTIFY stateChanged)
    Q_PROPERTY(QString limitText READ limitText NOTIFY stateChanged)

public:
    static constexpr const char* notANumber = "Type the discount as a number.";
    static constexpr const char* offlineRefusal =
        "The server is out of reach: only an administrator signed in on this till can give a "
        "discount above the limit.";

    explicit DiscountDesk(PosPageState* state);

    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    bool needsApproval() const { return m_needsApproval; }
    QString limitText() const;

    // Forgets the last attempt's error and question (a dialog opening afresh).
    Q_INVOKABLE void reset();
    // The discount for the product's line, or for the whole cart with an empty product id; 0
    // removes it. The approver's name and password only matter beyond the limit.
    Q_INVOKABLE void give(const QString& productId, const QString& typed, bool percent,
                          const QString& approverName = {}, const QString& approverPassword = {});
    // The same, awaited: true once the discount is in the cart.
    QCoro::Task<bool> giveAsync(QString productId, Discount discount, QString approverName,
                                QString approverPassword);

    // Who gave the cart's discounts (the signed-in user), and the administrator who approved
    // them beyond the limit (none within it).
    QString givenBy() const { return m_givenBy; }
    std::optional<QString> approvedBy() const { return m_approvedBy; }
    // The share of the cart (in %) an administrator's approval covers.
    double approvedPercent() const { return m_approvedPercent; }
    // A new cart: nobody gave or approved anything yet.
    void cartCleared();
    // A parked cart came back with its discounts: who gave and approved them then.
    void restore(const QString& givenBy, const std::optional<QString>& approvedBy,
                 double approvedPercent);

signals:
    void stateChanged();
    // A discount went into the cart (the dialog closes).
    void given();

private:
    void fail(const QString& error, bool needsApproval = false);
    // The limit as "10 %".
    QString percentText() const;
    void setBusy(bool busy);

    PosPageState* m_state;
    bool m_busy = false;
    QString m_error;
    bool m_needsApproval = false;
    QString m_givenBy;
    std::optional<QString> m_approvedBy;
    // The share of the cart (in %) the approval covers: more needs approving again.
    double m_approvedPercent = 0;
};
