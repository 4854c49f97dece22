/*
 * Serves product rows to views from a shared list that it never writes to. A shown row is a
 * position in m_places when there is one, else directly in m_source, and at() does that
 * translation for the other methods. New content comes in through show(), which picks between
 * signalling given rows, signalling the rows it finds changed, and a full reset. The list pointer
 * is swapped before rows are signalled, because views read data() while they handle the signal.
 */
#include "product_list_model.h"

#include <algorithm>

// Starts with an empty list, not a null one, since count() and at() dereference m_source without a
// test.
ProductListModel::ProductListModel(QObject* parent)
    : QAbstractListModel(parent), m_source(std::make_shared<const std::vector<ProductRow>>()) {}

int ProductListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ProductRow& product = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return product.name;
    case IdRole:
        return product.id;
    case SkuRole:
        return product.sku;
    case BarcodeRole:
        // A product without a barcode gives an invalid QVariant, which QML sees as undefined, not
        // as an empty text.
        return product.barcode ? QVariant(*product.barcode) : QVariant();
    case SellingPriceRole:
        return product.sellingPrice;
    case CostPriceRole:
        return product.costPrice;
    case StockQuantityRole:
        return product.stockQuantity;
    case LowStockLevelRole:
        return product.lowStockLevel;
    case IsActiveRole:
        return product.isActive;
    case VersionRole:
        return product.version;
    case UpdatedAtRole:
        return product.updatedAt;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProductListModel::roleNames() const {
    return {{IdRole, "productId"},
            {NameRole, "name"},
            {SkuRole, "sku"},
            {BarcodeRole, "barcode"},
            {SellingPriceRole, "sellingPrice"},
            {CostPriceRole, "costPrice"},
            {StockQuantityRole, "stockQuantity"},
            {LowStockLevelRole, "lowStockLevel"},
            {IsActiveRole, "isActive"},
            {VersionRole, "version"},
            {UpdatedAtRole, "updatedAt"}};
}

std::vector<ProductRow> ProductListModel::rows() const {
    std::vector<ProductRow> copy;
    copy.reserve(size_t(count()));
    for (int row = 0; row < count(); ++row) {
        copy.push_back(at(row));
    }
    return copy;
}

int ProductListModel::indexOfId(const QString& id) const {
    for (int row = 0; row < count(); ++row) {
        if (at(row).id == id) {
            return row;
        }
    }
    return -1;
}

void ProductListModel::replaceRow(int row, ProductRow product) {
    if (row < 0 || row >= count() || at(row) == product) {
        return;
    }
    // The shown list may be shared: the replacement goes into a list of this model's own.
    auto next = std::make_shared<std::vector<ProductRow>>(*m_source);
    (*next)[m_places ? size_t(m_places->at(size_t(row))) : size_t(row)] = std::move(product);
    // Only the pointer changes: whoever shares the former list keeps it as it was, and m_places
    // still fits because no row moved.
    m_source = std::move(next);
    emit dataChanged(index(row), index(row));
}

void ProductListModel::setRows(std::vector<ProductRow> rows) {
    show(std::make_shared<const std::vector<ProductRow>>(std::move(rows)));
}

void ProductListModel::show(SharedRows source, std::optional<std::vector<int>> places,
                            const std::vector<int>* replaced) {
    // The given places can be trusted as row positions only while size and places are unchanged;
    // otherwise the full comparison below decides.
    if (replaced && source->size() == m_source->size() && places == m_places) {
        std::vector<int> rows;
        // Turns places of the source into shown rows. The binary search needs m_places in
        // ascending order: with places 2, 5, 9, place 5 is row 1, while place 6 lands on 9 and is
        // skipped as not shown.
        for (const int place : *replaced) {
            if (!m_places) {
                rows.push_back(place);
            } else if (const auto at = std::lower_bound(m_places->begin(), m_places->end(), place);
                       at != m_places->end() && *at == place) {
                rows.push_back(int(at - m_places->begin()));
            }
        }
        m_source = std::move(source);
        for (const int row : rows) {
            emit dataChanged(index(row), index(row));
        }
        return;
    }
    const auto rowOf = [&](int row) -> const ProductRow& {
        const size_t place = static_cast<size_t>(row);
        return source->at(places ? size_t(places->at(place)) : place);
    };
    const int next = static_cast<int>(places ? places->size() : source->size());
    // Compared by id only, so a changed price or stock keeps the rows, while an added, removed or
    // moved product leads to a reset.
    bool sameProducts = next == count();
    for (int row = 0; sameProducts && row < next; ++row) {
        sameProducts = rowOf(row).id == at(row).id;
    }
    if (!sameProducts) {
        const int before = count();
        beginResetModel();
        m_source = std::move(source);
        m_places = std::move(places);
        endResetModel();
        if (count() != before) {
            emit countChanged();
        }
        return;
    }
    // Same products in the same order: signal each run of changed rows once, after the new list
    // is in place.
    std::vector<std::pair<int, int>> runs;
    int runStart = -1;
    // Goes one step past the last row to close a run that reaches the end: with rows 1, 2 and 4 of
    // five changed, the runs are 1 to 2 and 4 to 4.
    for (int i = 0; i <= next; ++i) {
        const bool changed = i < next && !(rowOf(i) == at(i));
        if (changed && runStart < 0) {
            runStart = i;
        } else if (!changed && runStart >= 0) {
            runs.emplace_back(runStart, i - 1);
            runStart = -1;
        }
    }
    // Swapped only now, because the comparison above reads the old rows through at().
    m_source = std::move(source);
    m_places = std::move(places);
    for (const auto& [first, last] : runs) {
        emit dataChanged(index(first), index(last));
    }
}
