/*
 * Works out a sale's money in one pass over its lines: each line's discount comes off its own
 * gross, then the sale discount off what remains. A refused discount does not stop the sum; the
 * first refusal travels with the figures, line refusals ahead of the sale's.
 */
#include "sale_figures.h"

#include "core/number_text.h"

#include <algorithm>

namespace salefigures {

bool Figures::hasDiscount() const {
    return saleDiscount != 0 || std::any_of(lines.begin(), lines.end(),
                                            [](const LineFigures& l) { return l.discount != 0; });
}

double Figures::discountPercent() const {
    return gross > 0 ? unroundedDiscounts * 100 / gross : 0;
}

Figures of(const std::vector<LineInput>& lines, const Discount& saleDiscount) {
    Figures figures;
    for (const LineInput& line : lines) {
        LineFigures f;
        f.gross = line.quantity * line.unitPrice;
        const discounts::Applied applied = discounts::apply(line.discount, f.gross);
        if (!applied.refusal.isEmpty() && figures.refusal.isEmpty()) {
            figures.refusal = applied.refusal;
        }
        f.discount = applied.amount;
        figures.unroundedDiscounts += applied.unrounded;
        f.net = f.gross - f.discount;
        figures.gross += f.gross;
        figures.subtotal += f.net;
        // Pushed even when its discount was refused, so the figures keep the order and count of
        // the input lines.
        figures.lines.push_back(f);
    }
    // Line discounts count first: 1000 less 100 leaves 900, so a 10 % sale discount takes 90, and
    // discountPercent gives 190 * 100 / 1000 = 19.
    const discounts::Applied sale = discounts::apply(saleDiscount, figures.subtotal);
    if (!sale.refusal.isEmpty() && figures.refusal.isEmpty()) {
        figures.refusal = sale.refusal;
    }
    figures.saleDiscount = sale.amount;
    figures.unroundedDiscounts += sale.unrounded;
    figures.total =
        std::max(0.0, numbertext::roundHalfAwayFromZero(figures.subtotal - figures.saleDiscount));
    return figures;
}

bool withinLimit(double percent, double limitPercent) {
    // A hair of tolerance: 10 % of an amount rounded to whole units may read 10.000000001 %.
    return percent <= limitPercent + 1e-9;
}

} // namespace salefigures
