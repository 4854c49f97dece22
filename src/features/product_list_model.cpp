#include "product_list_model.h"

ProductListModel::ProductListModel(QObject* parent) : QAbstractListModel(parent) {}

int ProductListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ProductRow& product = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return product.name;
    case IdRole:
        return product.id;
    case SkuRole:
        return product.sku;
    case BarcodeRole:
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

int ProductListModel::indexOfId(const QString& id) const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ProductListModel::replaceRow(int row, ProductRow product) {
    if (row < 0 || row >= count() || m_rows[size_t(row)] == product) {
        return;
    }
    m_rows[size_t(row)] = std::move(product);
    emit dataChanged(index(row), index(row));
}

void ProductListModel::setRows(std::vector<ProductRow> rows) {
    const bool sameProducts =
        rows.size() == m_rows.size() &&
        std::equal(rows.begin(), rows.end(), m_rows.begin(),
                   [](const ProductRow& a, const ProductRow& b) { return a.id == b.id; });
    if (!sameProducts) {
        const int before = count();
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        if (count() != before) {
            emit countChanged();
        }
        return;
    }
    // Same products in the same order: signal each run of changed rows once.
    int runStart = -1;
    for (int i = 0; i <= count(); ++i) {
        const bool changed = i < count() && !(rows[size_t(i)] == m_rows[size_t(i)]);
        if (changed) {
            m_rows[size_t(i)] = std::move(rows[size_t(i)]);
            if (runStart < 0) {
                runStart = i;
            }
        } else if (runStart >= 0) {
            emit dataChanged(index(runStart), index(i - 1));
            runStart = -1;
        }
    }
}
