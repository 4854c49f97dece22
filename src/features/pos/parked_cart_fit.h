#pragma once

#include "parked_cart_codec.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What of a parked cart goes back into the counter's cart when it is resumed, checked against the
// products as they are now: a product no longer for sale stays out, and a product takes units under
// the counter's own rule for a tap (a unit while the stock is greater than the units already
// taken), so the cart never holds more than the stock allows. Either is said, never done silently.
namespace parkedcart {

struct Fitted {
    // Product id and whole units to put in the cart, in the parked order.
    std::vector<std::pair<QString, double>> units;
    // The names of the products no longer for sale.
    QStringList gone;
    // "Sugar 1 kg (2 of 5)": products with fewer units than were parked.
    QStringList shortOfStock;
};

// `stockOf` gives a product's stock while it is for sale, nothing once it is not.
Fitted fitToStock(const Cart& parked,
                  const std::function<std::optional<double>(const QString&)>& stockOf);

// What the counter shows after resuming: empty when the whole cart came back.
QString noticeFor(const Fitted& fitted);

} // namespace parkedcart
