/*
 * Grades a stock figure against a low-stock level, and gives each grade its badge text and colour.
 * The figure's own text is made separately, without regard to the grade.
 */
#include "stock_state.h"

#include <cmath>

namespace stock {

Level levelOf(double stock, double lowStockLevel) {
    // Tested first so that 0 with a level of 5 is out, not low; 5 with a level of 5 is low.
    if (stock <= 0) {
        return Level::out;
    }
    return stock <= lowStockLevel ? Level::low : Level::inStock;
}

QString badgeText(Level level) {
    switch (level) {
    case Level::out:
        return QStringLiteral("Out of stock");
    case Level::low:
        return QStringLiteral("Low stock");
    case Level::inStock:
        break;
    }
    return QStringLiteral("In stock");
}

QColor colour(Level level) {
    switch (level) {
    case Level::out:
        return QColor::fromRgba(0xFFF44336);
    case Level::low:
        return QColor::fromRgba(0xFFEF6C00);
    case Level::inStock:
        break;
    }
    return QColor::fromRgba(0xFF087A52);
}

QString unitsText(double stock) {
    // Infinity equals its own truncation, hence the finite check. 2.04 is not whole and reads "2.0
    // units".
    const bool whole = std::isfinite(stock) && stock == std::trunc(stock);
    // Whole values without decimals; -0 is written as 0.
    const QString number =
        whole ? QString::number(stock == 0 ? 0.0 : stock, 'f', 0) : QString::number(stock, 'f', 1);
    return number + QStringLiteral(" units");
}

} // namespace stock
