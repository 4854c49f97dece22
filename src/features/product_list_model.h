#pragma once

#include "services/product_row.h"

#include <QAbstractListModel>
#include <qqmlintegration.h>
#include <vector>

// The product lists' one model: typed product rows with a role per column, for the Sell grid, the
// stock list and any other list of local products. `setRows` updates in place: when the new rows
// are the same products in the same order (a reload after a sale or an adjustment), only the rows
// that changed signal dataChanged and views keep their scroll position and delegates; otherwise the
// model is reset.
class ProductListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a screen's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        SkuRole,
        BarcodeRole,
        SellingPriceRole,
        CostPriceRole,
        StockQuantityRole,
        LowStockLevelRole,
        IsActiveRole,
        VersionRole,
        UpdatedAtRole,
    };
    Q_ENUM(Role)

    explicit ProductListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    const std::vector<ProductRow>& rows() const { return m_rows; }
    const ProductRow& at(int row) const { return m_rows.at(static_cast<size_t>(row)); }
    // The row of the product with this id, or -1.
    Q_INVOKABLE int indexOfId(const QString& id) const;

    void setRows(std::vector<ProductRow> rows);
    // Replaces one listed row in place (dataChanged when it differs), for a product known to have
    // changed, without reading the whole list again.
    void replaceRow(int row, ProductRow product);

signals:
    void countChanged();

private:
    std::vector<ProductRow> m_rows;
};
