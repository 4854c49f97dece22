#pragma once

#include "discount.h"

#include <QString>
#include <vector>

// A sale's figures from its lines and discounts, in the app's money rule, the same on the till,
// the receipt and in the payload: each line's amount (quantity x price) less its discount, the
// subtotal of those, less the sale discount, never below 0.
namespace salefigures {

struct LineInput {
    double quantity = 0;
    double unitPrice = 0;
    Discount discount;
};

struct LineFigures {
    double gross = 0;    // quantity x price
    double discount = 0; // rounded; 0 when refused
    double net = 0;
};

struct Figures {
    std::vector<LineFigures> lines;
    double gross = 0;        // all lines before any discount
    double subtotal = 0;     // after the line discounts
    double saleDiscount = 0; // rounded; 0 when refused
    // All discounts before the money rule, so "10 %" of 105 weighs 10 %, not 11 / 105.
    double unroundedDiscounts = 0;
    double total = 0; // rounded, never below 0
    // The first discount that cannot be given (larger than what it applies to, negative).
    QString refusal;
    bool hasDiscount() const;
    // All discounts together as a percentage of the gross (0 for a sale of nothing).
    double discountPercent() const;
};

Figures of(const std::vector<LineInput>& lines, const Discount& saleDiscount);

// Whether a cashier may give discounts of `percent` under the shop's limit without an
// administrator's approval.
bool withinLimit(double percent, double limitPercent);

} // namespace salefigures
