/*
 * Keeps the typed text of each tender and derives everything else from it on demand: each query
 * settles the fields afresh against the cart's current total, so no result is stored that could go
 * stale. One signal, changed, covers every property, and it also fires when the cart or the
 * checkout state moves.
 */
#include "payment_state.h"

#include "core/number_text.h"
#include "pos_page_state.h"
#include "services/fire_and_forget.h"

// The page state is also the QObject parent, which deletes this object with it; m_state is
// therefore a plain pointer.
PaymentState::PaymentState(PosPageState* state) : QObject(state), m_state(state) {
    // The total moves with the cart (a price pulled meanwhile): what is owed follows it.
    connect(state, &PosPageState::cartChanged, this, &PaymentState::changed);
    connect(state, &PosPageState::checkingOutChanged, this, &PaymentState::changed);
}

// Emits only on a real difference, so a text field writing back the value it was just given causes
// no further round.
void PaymentState::set(QString& field, const QString& text) {
    if (field != text) {
        field = text;
        emit changed();
    }
}

void PaymentState::setCashText(const QString& text) {
    set(m_cash, text);
}
void PaymentState::setCardText(const QString& text) {
    set(m_card, text);
}
void PaymentState::setCardReference(const QString& text) {
    set(m_cardReference, text);
}
void PaymentState::setMobileText(const QString& text) {
    set(m_mobile, text);
}
void PaymentState::setMobileReference(const QString& text) {
    set(m_mobileReference, text);
}

QString PaymentState::totalText() const {
    return numbertext::moneyText(m_state->total());
}

bool PaymentState::allNumbers() const {
    for (const QString* field : {&m_cash, &m_card, &m_mobile}) {
        // A blank field passes: it means the tender is not used.
        if (!field->trimmed().isEmpty() && !numbertext::readDecimal(*field)) {
            return false;
        }
    }
    return true;
}

tenders::Settlement PaymentState::settlement() const {
    const auto amount = [](const QString& text) {
        // Unreadable text becomes 0 here, the same as blank, so callers that must tell them apart
        // ask allNumbers first.
        return numbertext::readDecimal(text).value_or(0);
    };
    // Cash first on the paper's list only when it is the one tender; card and mobile money
    // come in the order the step shows them, cash last.
    return tenders::settle(
        m_state->total(),
        {{QString::fromLatin1(tenders::card), amount(m_card), m_cardReference},
         {QString::fromLatin1(tenders::mobileMoney), amount(m_mobile), m_mobileReference},
         {QString::fromLatin1(tenders::cash), amount(m_cash), {}}});
}

QString PaymentState::statusText() const {
    if (!allNumbers()) {
        return QStringLiteral("Type each amount as a number.");
    }
    const tenders::Settlement s = settlement();
    if (!s.refusal.isEmpty()) {
        return s.refusal;
    }
    if (!s.complete) {
        return QStringLiteral("Still to pay ") + numbertext::moneyText(s.remaining);
    }
    return s.change > 0 ? QStringLiteral("Change ") + numbertext::moneyText(s.change)
                        : QStringLiteral("Paid in full");
}

bool PaymentState::canComplete() const {
    return allNumbers() && settlement().complete && m_state->canCheckout();
}

void PaymentState::start() {
    // Assigned directly rather than through set, so the whole reset is announced once.
    m_cash = m_state->cashReceived();
    m_card.clear();
    m_cardReference.clear();
    m_mobile.clear();
    m_mobileReference.clear();
    emit changed();
}

void PaymentState::payRestWith(const QString& method) {
    // What is owed apart from this method's own field.
    QString* field = method == QLatin1String(tenders::card)          ? &m_card
                     : method == QLatin1String(tenders::mobileMoney) ? &m_mobile
                                                                     : &m_cash;
    // The field is emptied only for the calculation: with 10000 owed and 4000 on card, asking for
    // cash gives 6000 whatever cash held before. Restoring it lets set compare against the real
    // old text, and keeps that text when the other tenders are refused.
    const QString kept = *field;
    field->clear();
    const tenders::Settlement without = settlement();
    *field = kept;
    if (without.refusal.isEmpty()) {
        set(*field, numbertext::wholeNumberText(without.remaining));
    }
}

void PaymentState::complete() {
    if (canComplete()) {
        fireAndForget(m_state->completeSaleAsync(settlement()));
    }
}
