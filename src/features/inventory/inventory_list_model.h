#pragma once

#include "features/product_list_model.h"

#include <qqmlintegration.h>

// The stock area's visible products: the shared product rows plus what a product card shows
// (initial, stock badge and colour, units text, the SKU and price line), derived per row as the
// view asks for it.
class InventoryListModel : public ProductListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the stock area's state")
public:
    // Far from the shared model's roles, which may grow.
    enum CardRole {
        InitialRole = Qt::UserRole + 100,
        BadgeTextRole,
        StateColorRole,
        UnitsTextRole,
        DetailTextRole,
    };
    Q_ENUM(CardRole)

    using ProductListModel::ProductListModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The first character of the name in upper case ("?" for a product without a name).
    static QString initialOf(const QString& name);
    // "SKU " + sku + "  •  " + the money text of the selling price.
    static QString detailText(const ProductRow& product);
};
