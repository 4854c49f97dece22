#pragma once

#include "services/product_row.h"

#include <QColor>
#include <QString>

// How much of a product is left, as the stock area shows and counts it: out when the stock is at
// or below zero, low when it is above zero and at or below the product's low-stock level, in stock
// otherwise.
namespace stock {

enum class Level { out, low, inStock };

Level levelOf(double stock, double lowStockLevel);
inline Level levelOf(const ProductRow& product) {
    return levelOf(product.stockQuantity, product.lowStockLevel);
}

// "Out of stock", "Low stock", "In stock".
QString badgeText(Level level);
// Red 500, orange 0xFFEF6C00, the brand green.
QColor colour(Level level);

// The stock as the product card writes it: one decimal place when it has a fraction, none
// otherwise ("3 units", "2.5 units", "-3 units").
QString unitsText(double stock);

} // namespace stock
