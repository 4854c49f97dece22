/*
 * Decides whether a discount may go into the cart and in whose name. Typed text is parsed first;
 * the coroutine then asks the state for the sale's figures with the discount in place, looks up
 * the signed-in user, settles the approval and only then applies the discount. The approver and
 * the approved share are kept between calls, so a later discount can be weighed against them, and
 * they are reset or restored together with the cart.
 */
#include "discount_desk.h"

#include "core/number_text.h"
#include "pos_page_state.h"
#include "services/api_error.h"
#include "services/fire_and_forget.h"

#include <QRegularExpression>

DiscountDesk::DiscountDesk(PosPageState* state) : QObject(state), m_state(state) {}

QString DiscountDesk::limitText() const {
    return QStringLiteral("Limit for cashiers: ") + percentText();
}

QString DiscountDesk::percentText() const {
    return numbertext::plainNumberText(m_state->discountLimitPercent())
               .remove(QRegularExpression(QStringLiteral("\\.0$"))) +
           QStringLiteral(" %");
}

void DiscountDesk::reset() {
    m_error.clear();
    m_needsApproval = false;
    emit stateChanged();
}

void DiscountDesk::give(const QString& productId, const QString& typed, bool percent,
                        const QString& approverName, const QString& approverPassword) {
    // Blank text counts as a discount of 0, which removes the one in place.
    const std::optional<Discount> discount =
        typed.trimmed().isEmpty() ? Discount{} : discounts::read(typed, percent);
    if (!discount) {
        // Keeps the approval question as it was, so a typing slip does not take away a request for
        // an administrator.
        fail(QString::fromLatin1(notANumber), m_needsApproval);
        return;
    }
    fireAndForget(giveAsync(productId, *discount, approverName, approverPassword));
}

// The parameters are taken by value because the coroutine can outlive the strings its caller holds
// by reference.
QCoro::Task<bool> DiscountDesk::giveAsync(QString productId, Discount discount,
                                          QString approverName, QString approverPassword) {
    // A second call can arrive while the first is suspended; it is dropped without an error.
    if (m_busy) {
        co_return false;
    }
    const salefigures::Figures figures = m_state->figuresWith(productId, discount);
    if (!figures.refusal.isEmpty()) {
        fail(figures.refusal);
        co_return false;
    }
    // This object may be gone when a co_await resumes, so self is tested before the members are
    // used again.
    QPointer<DiscountDesk> self(this);
    QPointer<ApiClient> api = m_state->api();
    setBusy(true);
    // Not `api ? co_await … : QString()`: GCC 12 destroys the result of a co_await inside a
    // conditional expression twice.
    QString user;
    QString role;
    if (api) {
        user = co_await api->signedInUserName();
        role = co_await api->signedInRole();
    }
    if (!self) {
        co_return false;
    }
    const double percent = figures.discountPercent();
    std::optional<QString> approvedBy;
    if (salefigures::withinLimit(percent, m_state->discountLimitPercent())) {
        // Within the limit nobody needs to approve.
    } else if (role == QLatin1String("administrator")) {
        // A signed-in administrator is recorded as the approver without being asked for a
        // password.
        approvedBy = user;
    } else if (m_approvedBy && salefigures::withinLimit(percent, m_approvedPercent)) {
        // An approval given at 15 % still covers a cart at 12 %; at 18 % this branch is passed
        // over and approval is needed again.
        approvedBy = m_approvedBy;
    } else if (approverName.trimmed().isEmpty()) {
        // Busy must end before leaving, or the check at the top would turn down later attempts.
        setBusy(false);
        fail(QStringLiteral("Above the limit of ") + percentText() +
                 QStringLiteral(": an administrator must approve."),
             true);
        co_return false;
    } else {
        try {
            approvedBy =
                co_await api->approveAsAdministrator(approverName.trimmed(), approverPassword);
        } catch (const ApiError& error) {
            if (!self) {
                co_return false;
            }
            setBusy(false);
            if (error.isUnreachable()) {
                fail(QString::fromLatin1(offlineRefusal), true);
            } else {
                const auto& body = error.body();
                const bool said =
                    body.is_object() && body.contains("error") && body["error"].is_string();
                fail(said ? QStringLiteral("Not approved: ") +
                                QString::fromStdString(body["error"].get<std::string>())
                          : QStringLiteral("Not approved: ") + QString::fromUtf8(error.what()),
                     true);
            }
            co_return false;
        }
        if (!self) {
            co_return false;
        }
        m_approvedPercent = percent;
    }
    setBusy(false);
    // The cart may have changed during the waits, so the line can be gone by now. Giver and
    // approver are recorded only once the discount is in.
    if (!m_state->applyDiscount(productId, discount)) {
        fail(QStringLiteral("The product is no longer in the cart."));
        co_return false;
    }
    m_givenBy = user;
    m_approvedBy = approvedBy;
    m_error.clear();
    m_needsApproval = false;
    emit stateChanged();
    emit given();
    co_return true;
}

void DiscountDesk::cartCleared() {
    m_givenBy.clear();
    m_approvedBy.reset();
    m_approvedPercent = 0;
}

void DiscountDesk::restore(const QString& givenBy, const std::optional<QString>& approvedBy,
                           double approvedPercent) {
    m_givenBy = givenBy;
    m_approvedBy = approvedBy;
    m_approvedPercent = approvedBy ? approvedPercent : 0;
}

void DiscountDesk::fail(const QString& error, bool needsApproval) {
    m_error = error;
    m_needsApproval = needsApproval;
    emit stateChanged();
}

void DiscountDesk::setBusy(bool busy) {
    if (m_busy != busy) {
        m_busy = busy;
        emit stateChanged();
    }
}
