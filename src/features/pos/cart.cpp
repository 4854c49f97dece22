/*
 * Keeps the cart's lines in a vector and finds them by product id through one shared search.
 * Adding either raises an existing line or appends a new one, which is what keeps each id on a
 * single line. The changes that need an existing line report false when there is none.
 */
#include "cart.h"

#include <algorithm>

namespace {

// A template so that const and changing methods share it, each getting the matching iterator kind.
template <typename Entries> auto findEntry(Entries& entries, const QString& productId) {
    return std::find_if(entries.begin(), entries.end(),
                        [&productId](const Cart::Entry& e) { return e.productId == productId; });
}

} // namespace

double Cart::quantity(const QString& productId) const {
    const auto it = findEntry(m_entries, productId);
    return it == m_entries.end() ? 0 : it->quantity;
}

void Cart::addOne(const QString& productId) {
    const auto it = findEntry(m_entries, productId);
    if (it == m_entries.end()) {
        // Starts without a discount: a product removed and added again loses its old discount and
        // goes to the end.
        m_entries.push_back({productId, 1, {}});
    } else {
        it->quantity += 1;
    }
}

bool Cart::removeOne(const QString& productId) {
    const auto it = findEntry(m_entries, productId);
    if (it == m_entries.end()) {
        return false;
    }
    // Below one unit the product is no longer in the cart (a fractional quantity never arises,
    // but it must not linger as a line of nothing).
    it->quantity -= 1;
    // Going from 1 to 0 erases the line together with its discount; the others keep their order.
    if (it->quantity < 1) {
        m_entries.erase(it);
    }
    return true;
}

bool Cart::remove(const QString& productId) {
    const auto it = findEntry(m_entries, productId);
    if (it == m_entries.end()) {
        return false;
    }
    m_entries.erase(it);
    return true;
}

double Cart::units() const {
    double units = 0;
    for (const Entry& entry : m_entries) {
        units += entry.quantity;
    }
    return units;
}

bool Cart::setDiscount(const QString& productId, const Discount& discount) {
    const auto it = findEntry(m_entries, productId);
    if (it == m_entries.end()) {
        return false;
    }
    it->discount = discount;
    return true;
}
