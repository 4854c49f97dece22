#pragma once

#include <QString>
#include <optional>

// A discount as the cashier gives it: a sum of money off, or a percentage of what it applies to
// (a line's amount, or the sale's subtotal after the line discounts). A plain value, so a cart
// holding discounts can be stored and read back as it is.
struct Discount {
    enum class Kind { Amount, Percent };
    Kind kind = Kind::Amount;
    double value = 0;

    bool isNone() const { return value == 0; }
    bool operator==(const Discount&) const = default;
};

namespace discounts {

// What a discount takes off `base`, in the app's money rule (whole units, halves away from
// zero): 10 % of 105 is 11. Nothing when the discount is larger than the base (more than the
// whole amount, or above 100 %) or negative; `refusal` then says why.
struct Applied {
    double amount = 0;
    double unrounded = 0; // before the money rule, for weighing it against a limit
    QString refusal;      // empty when the discount applies
};
Applied apply(const Discount& discount, double base);

// The discount as the cart shows it: "−1,000" or "−10 % (−1,050)"; empty for none.
QString text(const Discount& discount, double amount);

// Reads a typed discount: a number, a percentage when `percent`. Nothing for text that is no
// number.
std::optional<Discount> read(const QString& typed, bool percent);

} // namespace discounts
