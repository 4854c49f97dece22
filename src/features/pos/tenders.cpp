/*
 * Checks a customer's tenders against a sale's total and works out what each of them pays. A first
 * pass over the tenders rounds, refuses or sums them, with cash kept apart from the rest. Cash
 * then covers what the others leave, and a second pass turns the tenders into the payments to
 * record. The method of the whole sale follows from how many payments came out.
 */
#include "tenders.h"

#include "core/number_text.h"

#include <algorithm>

namespace tenders {

// Goes by the number of payments, not by their methods: two card payments also read as "split".
// With no payments, as after a refusal, it falls back to cash.
QString Settlement::paymentMethod() const {
    if (payments.size() == 1) {
        return payments.front().method;
    }
    return payments.empty() ? QString::fromLatin1(cash) : QString::fromLatin1(split);
}

// A refusal returns at once with the other fields at their defaults, so `remaining` is 0 there
// too; `complete` tells whether the sale is paid.
Settlement settle(double total, const std::vector<Tender>& tenders) {
    Settlement settlement;
    double other = 0;
    double cashGiven = 0;
    for (const Tender& tender : tenders) {
        const double amount = numbertext::roundHalfAwayFromZero(tender.amount);
        if (amount < 0) {
            settlement.refusal = QStringLiteral("A tender cannot be negative.");
            return settlement;
        }
        if (tender.method == QLatin1String(cash)) {
            cashGiven += amount;
        } else if (tender.method == QLatin1String(card) ||
                   tender.method == QLatin1String(mobileMoney)) {
            other += amount;
        } else {
            settlement.refusal = QStringLiteral("Unknown payment method ") + tender.method;
            return settlement;
        }
    }
    // Past this check `total - other` cannot be negative, so neither can the cash part.
    if (other > total) {
        settlement.refusal = QStringLiteral("Card and mobile money cannot pay more than the "
                                            "total; only cash gives change.");
        return settlement;
    }
    // Cash pays what the other tenders leave, and the rest of it is change.
    const double cashPart = std::min(cashGiven, total - other);
    // Total 1000 with card 600 and cash 500: the cash part is min(500, 400) = 400, nothing remains
    // and the change is 100.
    settlement.cashReceived = cashGiven;
    settlement.remaining = total - other - cashPart;
    settlement.change = cashGiven - cashPart;
    settlement.complete = settlement.remaining == 0;
    bool cashWritten = false;
    for (const Tender& tender : tenders) {
        const bool isCash = tender.method == QLatin1String(cash);
        const double amount = isCash ? cashPart : numbertext::roundHalfAwayFromZero(tender.amount);
        // Several cash tenders become one payment, since cashPart already covers them all: cash
        // 300 and 200 against 400 records one payment of 400, with the first one's reference.
        if (isCash ? cashWritten || cashPart == 0 : amount == 0) {
            continue;
        }
        cashWritten = cashWritten || isCash;
        settlement.payments.push_back({tender.method, amount, tender.reference.trimmed()});
    }
    // A sale of nothing (discounted to 0) is paid in cash.
    if (settlement.complete && settlement.payments.empty()) {
        settlement.payments.push_back({QString::fromLatin1(cash), 0, {}});
    }
    return settlement;
}

// Whatever is not matched above the last line reads as "Cash", an unknown method included.
QString methodName(const QString& method) {
    if (method == QLatin1String(card)) {
        return QStringLiteral("Card");
    }
    if (method == QLatin1String(mobileMoney)) {
        return QStringLiteral("Mobile money");
    }
    if (method == QLatin1String(split)) {
        return QStringLiteral("Split");
    }
    return QStringLiteral("Cash");
}

} // namespace tenders
