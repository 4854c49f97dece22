#pragma once

#include "tenders.h"

#include <QObject>
#include <QString>
#include <qqmlintegration.h>

class PosPageState;

// The payment step: the cart's total taken as cash (with the cash received and change), card and
// mobile money (each an amount and an optional reference, such as the transaction code), alone or
// together. The sale can be completed once the tenders cover the total; card and mobile money
// above what is owed are refused with the reason.
class PaymentState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the Sell area's state")
    Q_PROPERTY(QString cashText READ cashText WRITE setCashText NOTIFY changed)
    Q_PROPERTY(QString cardText READ cardText WRITE setCardText NOTIFY changed)
    Q_PROPERTY(QString cardReference READ cardReference WRITE setCardReference NOTIFY changed)
    Q_PROPERTY(QString mobileText READ mobileText WRITE setMobileText NOTIFY changed)
    Q_PROPERTY(QString mobileReference READ mobileReference WRITE setMobileReference NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    // "Still to pay UGX 2,000", "Change UGX 500", or the refusal.
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool refused READ refused NOTIFY changed)
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY changed)

public:
    explicit PaymentState(PosPageState* state);

    QString cashText() const { return m_cash; }
    void setCashText(const QString& text);
    QString cardText() const { return m_card; }
    void setCardText(const QString& text);
    QString cardReference() const { return m_cardReference; }
    void setCardReference(const QString& text);
    QString mobileText() const { return m_mobile; }
    void setMobileText(const QString& text);
    QString mobileReference() const { return m_mobileReference; }
    void setMobileReference(const QString& text);

    QString totalText() const;
    QString statusText() const;
    bool refused() const { return !settlement().refusal.isEmpty(); }
    bool canComplete() const;

    // A fresh step: every tender empty, the cash as typed in the bar.
    Q_INVOKABLE void start();
    // Puts what is still owed into the method's field ("cash", "card", "mobile_money").
    Q_INVOKABLE void payRestWith(const QString& method);
    // Records the sale with these tenders (see PosPageState::completeSaleAsync).
    Q_INVOKABLE void complete();

    // The tenders as typed, settled against the cart's total; a field that is no number counts
    // as a tender of nothing, but refuses completing (see canComplete).
    tenders::Settlement settlement() const;

signals:
    void changed();

private:
    bool allNumbers() const;
    void set(QString& field, const QString& text);

    PosPageState* m_state;
    QString m_cash;
    QString m_card;
    QString m_cardReference;
    QString m_mobile;
    QString m_mobileReference;
};
