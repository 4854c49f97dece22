#pragma once

#include "discount.h"

#include <QString>
#include <vector>

// The point of sale's cart: how many units of each product, keyed by product id, in the order the
// products were first added. A product is in the cart only with at least one unit; quantities
// change one whole unit at a time (a tap, a scan, the cart's raise and lower), and a product
// lowered to nothing leaves the cart. Each line may carry a discount, and so may the whole cart.
class Cart {
public:
    struct Entry {
        QString productId;
        double quantity = 0;
        Discount discount;
    };

    // The product's quantity, 0 when it is not in the cart.
    double quantity(const QString& productId) const;
    void addOne(const QString& productId);
    // One unit less; the product leaves the cart when none is left. False when it was not in it.
    bool removeOne(const QString& productId);
    // The product leaves the cart whatever its quantity. False when it was not in it.
    bool remove(const QString& productId);
    void clear() {
        m_entries.clear();
        m_saleDiscount = {};
    }
    // The line's discount; false when the product is not in the cart.
    bool setDiscount(const QString& productId, const Discount& discount);
    const Discount& saleDiscount() const { return m_saleDiscount; }
    void setSaleDiscount(const Discount& discount) { m_saleDiscount = discount; }
    bool isEmpty() const { return m_entries.empty(); }
    // The sum of all quantities.
    double units() const;
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    // A cart holds a handful of products: a linear search beats a hash here.
    std::vector<Entry> m_entries;
    Discount m_saleDiscount;
};
