#pragma once

#include <QString>

// The counter's change due: what the cashier hands back for the cash the customer gave, or how
// much is still missing. Only shown; nothing of it is stored or sent.
namespace changedue {

inline constexpr const char* changePrefix = "Change ";
inline constexpr const char* missingPrefix = "Missing ";

struct Due {
    QString text;         // empty when nothing is shown
    bool missing = false; // the cash is less than the total
    double received = 0;  // the cash as typed (when text is shown)
    double amount = 0;    // the change, or what is missing, as the text shows it
};

// For the text typed into "Cash received" and the cart's total: "Change 500" when the cash is
// at least the total, "Missing 500" when it is less, and nothing when the text is blank or not a
// number. Both amounts are taken as the bar shows them (whole numbers, halves away from zero),
// so the change is exactly the difference of the two figures the cashier sees.
Due of(const QString& cashReceived, double total);

} // namespace changedue
