/*
 * Answers the extra roles of a product card and leaves other roles to the shared product model.
 * Text and colour are worked out from the row on each request, with badge and colour both taken
 * from the same stock level.
 */
#include "inventory_list_model.h"

#include "core/number_text.h"
#include "stock_state.h"

QVariant InventoryListModel::data(const QModelIndex& index, int role) const {
    // Relies on InitialRole being the lowest card role: Qt::UserRole is 256, so card roles start
    // at 356 and anything below goes to the base class, as does an invalid index.
    if (role < InitialRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return ProductListModel::data(index, role);
    }
    const ProductRow& product = at(index.row());
    switch (role) {
    case InitialRole:
        return initialOf(product.name);
    case BadgeTextRole:
        return stock::badgeText(stock::levelOf(product));
    case StateColorRole:
        return stock::colour(stock::levelOf(product));
    case UnitsTextRole:
        return stock::unitsText(product.stockQuantity);
    case DetailTextRole:
        return detailText(product);
    default:
        return {};
    }
}

QHash<int, QByteArray> InventoryListModel::roleNames() const {
    // Starts from the base names, because QML delegates can reach only the roles named here.
    QHash<int, QByteArray> names = ProductListModel::roleNames();
    names.insert({{InitialRole, "initial"},
                  {BadgeTextRole, "badgeText"},
                  {StateColorRole, "stateColor"},
                  {UnitsTextRole, "unitsText"},
                  {DetailTextRole, "detailText"}});
    return names;
}

QString InventoryListModel::initialOf(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("?");
    }
    // One whole character, also when it lies outside the basic plane.
    const qsizetype length = trimmed.front().isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    // The length counts UTF-16 units: "apple" gives "A" from one unit, while an emoji needs two.
    return trimmed.left(length).toUpper();
}

QString InventoryListModel::detailText(const ProductRow& product) {
    return QStringLiteral("SKU ") + product.sku + QStringLiteral("  \u2022  ") +
           numbertext::moneyText(product.sellingPrice);
}
