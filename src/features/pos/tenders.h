#pragma once

#include <QString>
#include <vector>

// How the customer pays: one or more tenders against the sale's total. Change is only ever given
// from cash; card and mobile money pay exactly what they say, never more than is owed.
namespace tenders {

inline constexpr const char* cash = "cash";
inline constexpr const char* card = "card";
inline constexpr const char* mobileMoney = "mobile_money";
inline constexpr const char* split = "split";

// One tender as the cashier typed it. For cash the amount is the cash handed over.
struct Tender {
    QString method;
    double amount = 0;
    QString reference; // a card slip's or a transfer's code; may be empty
};

// The part of the total one tender pays, as the sale records it.
struct Payment {
    QString method;
    double amount = 0;
    QString reference;
    bool operator==(const Payment&) const = default;
};

struct Settlement {
    // The tenders cover the total and none is refused: the sale can be completed.
    bool complete = false;
    QString refusal;         // why the tenders cannot be taken; empty when they can
    double remaining = 0;    // what is still owed (0 once covered)
    double cashReceived = 0; // all cash handed over
    double change = 0;       // handed back, from cash only
    // What each tender pays, in the order typed; their amounts add up exactly to the total once
    // complete (cash pays what is left after the other tenders; tenders of nothing are left out).
    std::vector<Payment> payments;
    // The one tender's method, or "split" for several.
    QString paymentMethod() const;
};

// Settles `total` (in the money rule already) with the tenders, each amount taken in the money
// rule. Refused: a negative amount, an unknown method, and card or mobile money above what is
// left to pay.
Settlement settle(double total, const std::vector<Tender>& tenders);

// The method as a person reads it: "Cash", "Card", "Mobile money", "Split".
QString methodName(const QString& method);

} // namespace tenders
