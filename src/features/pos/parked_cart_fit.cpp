/*
 * Works out how much of a parked cart today's stock can fill, then words what had to be left out.
 * Lines are served in parked order, so an earlier line takes its units before a later one for the
 * same product. The cart itself is not changed; the caller gets the units to put back.
 */
#include "parked_cart_fit.h"

#include "core/number_text.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace parkedcart {

Fitted fitToStock(const Cart& parked,
                  const std::function<std::optional<double>(const QString&)>& stockOf) {
    Fitted fitted;
    // Units already taken per product: a product parked on two lines shares its stock.
    QHash<QString, double> taken;
    for (const Line& line : parked.lines) {
        const QString name = line.name.isEmpty() ? line.productId : line.name;
        const std::optional<double> stock = stockOf(line.productId);
        if (!stock) {
            // A product parked on two lines is named once.
            if (!fitted.gone.contains(name)) {
                fitted.gone << name;
            }
            continue;
        }
        const double wanted = std::floor(line.quantity);
        const double already = taken.value(line.productId, 0);
        // A unit while stock > units taken: ceil(stock - taken) units at most.
        const double room = *stock > already ? std::ceil(*stock - already) : 0;
        // With a stock of 2.5 and nothing taken, room is 3, so a line of 5 gets 3 and is listed as
        // "(3 of 5)".
        const double units = std::min(wanted, room);
        if (units < wanted) {
            // The texts go into a single arg call, so a "%2" inside a product's name is left
            // alone.
            fitted.shortOfStock << QStringLiteral("%1 (%2 of %3)")
                                       .arg(name, numbertext::wholeNumberText(units),
                                            numbertext::wholeNumberText(wanted));
        }
        // With no room the line is still reported, as "(0 of 5)", but adds no units.
        if (units >= 1) {
            taken.insert(line.productId, already + units);
            fitted.units.emplace_back(line.productId, units);
        }
    }
    return fitted;
}

QString noticeFor(const Fitted& fitted) {
    QStringList parts;
    if (!fitted.gone.isEmpty()) {
        parts << QStringLiteral("No longer for sale, left out: ") + fitted.gone.join(u", ") +
                     QLatin1Char('.');
    }
    if (!fitted.shortOfStock.isEmpty()) {
        parts << QStringLiteral("Less in stock than parked: ") + fitted.shortOfStock.join(u", ") +
                     QLatin1Char('.');
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace parkedcart
