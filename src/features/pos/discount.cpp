/*
 * Reads typed discounts, works out what they take off an amount, and words them for the cart.
 */
#include "discount.h"

#include "core/number_text.h"

#include <QRegularExpression>

namespace discounts {

Applied apply(const Discount& discount, double base) {
    if (discount.value < 0) {
        return {0, 0, QStringLiteral("A discount cannot be negative.")};
    }
    // The size check below cannot replace this one: 120 % of 1 is 1.2, which rounds to 1 and is no
    // larger than the base.
    if (discount.kind == Discount::Kind::Percent && discount.value > 100) {
        return {0, 0, QStringLiteral("A discount cannot be more than 100 %.")};
    }
    const double raw =
        discount.kind == Discount::Kind::Percent ? base * discount.value / 100 : discount.value;
    const double amount = numbertext::roundHalfAwayFromZero(raw);
    // Both sides are rounded, so 100 off a base of 99.5 is accepted: the base counts as 100.
    if (amount > numbertext::roundHalfAwayFromZero(base)) {
        return {0, 0, QStringLiteral("The discount is larger than the amount it applies to.")};
    }
    return {amount, raw, {}};
}

QString text(const Discount& discount, double amount) {
    if (discount.isNone()) {
        return {};
    }
    const QString off = QStringLiteral("−") + numbertext::wholeNumberText(amount);
    // A trailing ".0" is cut from the percentage, so 10.0 reads as 10 while 12.5 keeps its
    // decimals.
    if (discount.kind == Discount::Kind::Percent) {
        return QStringLiteral("−") +
               numbertext::plainNumberText(discount.value)
                   .remove(QRegularExpression(QStringLiteral("\\.0$"))) +
               QStringLiteral(" % (") + off + QLatin1Char(')');
    }
    return off;
}

std::optional<Discount> read(const QString& typed, bool percent) {
    const std::optional<double> value = numbertext::readDecimal(typed);
    if (!value) {
        return std::nullopt;
    }
    return Discount{percent ? Discount::Kind::Percent : Discount::Kind::Amount, *value};
}

} // namespace discounts
