#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// A parked cart as the counter puts it aside and takes it back: its lines, each with the product's
// name as it was (to say which product is gone when one is), and the discounts of the lines and of
// the whole cart. Stored as JSON:
//
//   {"lines": [{"product_id": "p1", "name": "Sugar 1 kg", "quantity": 2.0,
//               "discount": {"kind": "percent", "value": 10.0}}],
//    "discount": {"kind": "amount", "value": 500.0},
//    "discount_given_by": "cashier", "discount_approved_by": "admin", "approved_percent": 15.0}
//
// `discount` is left out where there is none, and who gave the discounts (with who approved them
// beyond the cashiers' limit, and the share of the cart that approval covers) where none was given. Prices are not kept: a resumed cart sells at the
// prices of the day it is resumed.
namespace parkedcart {

struct Discount {
    // "amount" (money off) or "percent".
    QString kind;
    double value = 0;

    friend bool operator==(const Discount&, const Discount&) = default;
};

struct Line {
    QString productId;
    QString name;
    double quantity = 0;
    std::optional<Discount> discount;

    friend bool operator==(const Line&, const Line&) = default;
};

struct Cart {
    std::vector<Line> lines;
    std::optional<Discount> discount;
    QString discountGivenBy;
    std::optional<QString> discountApprovedBy;
    double approvedPercent = 0;

    friend bool operator==(const Cart&, const Cart&) = default;
};

nlohmann::ordered_json toJson(const Cart& cart);
// What can be read back: a line without a product id or with less than one unit is left out, as
// is a discount of another kind or without a number; anything that is not a cart reads as an
// empty one.
Cart fromJson(const nlohmann::ordered_json& json);

} // namespace parkedcart
