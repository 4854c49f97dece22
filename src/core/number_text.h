#pragma once

#include <QString>
#include <optional>

// The shop's one set of rules for showing and reading numbers. Every area uses these; none
// formats or parses amounts on its own.
namespace numbertext {

// Rounds half away from zero: 2.5 -> 3, -0.5 -> -1, 12500.5 -> 12501.
double roundHalfAwayFromZero(double value);

// The shortest decimal form that reads back as the same double, with ".0" added when the value is
// whole: 12000 -> "12000.0", 2.5 -> "2.5", 0.1 + 0.2 -> "0.30000000000000004", 1e21 -> "1e+21".
QString plainNumberText(double value);

// A whole number without grouping or decimals, rounded half away from zero: 12500.5 -> "12501".
QString wholeNumberText(double value);

// Money text: rounded to a whole number, "," between groups of three digits, "UGX " in front:
// 1234567.5 -> "UGX 1,234,568", -1500 -> "UGX -1,500".
QString moneyText(double amount);

// Reads a number typed by a person: an optional sign, digits with an optional decimal point, an
// optional exponent, blanks around it ignored. A comma is no decimal separator; "inf", "nan", hex
// and a lone "." are not numbers. Returns nothing for anything else (also for out-of-range values).
std::optional<double> readDecimal(const QString& text);

} // namespace numbertext
