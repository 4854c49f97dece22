/*
 * Compares the typed cash with the total in whole units and words the result as change or as a
 * shortfall.
 */
#include "change_due.h"

#include "core/number_text.h"

namespace changedue {

Due of(const QString& cashReceived, double total) {
    const std::optional<double> received = numbertext::readDecimal(cashReceived);
    if (!received) {
        return {};
    }
    // Rounding comes before subtracting: 1000.4 received for 999.5 gives 1000 - 1000 = 0, where
    // the raw difference of 0.9 would round to 1.
    const double difference =
        numbertext::roundHalfAwayFromZero(*received) - numbertext::roundHalfAwayFromZero(total);
    if (difference >= 0) {
        return {QString::fromLatin1(changePrefix) + numbertext::wholeNumberText(difference), false,
                *received, difference};
    }
    return {QString::fromLatin1(missingPrefix) + numbertext::wholeNumberText(-difference), true,
            *received, -difference};
}

} // namespace changedue
