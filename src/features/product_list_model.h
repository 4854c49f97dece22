#pragma once

#include "services/product_row.h"

#include <QAbstractListModel>
#include <memory>
#include <optional>
#include <qqmlintegration.h>
#include <vector>

// The product lists' one model: typed product rows with a role per column, for the Sell grid, the
// stock list and any other list of local products. It shows a shared, read-only list of rows
// (the areas' ProductCatalogue), all of it or the rows at some of its places, and copies no row.
// `show` and `setRows` update in place: when the new rows are the same products in the same order
// (a reload after a sale or an adjustment), only the rows that changed signal dataChanged and
// views keep their scroll position and delegates; otherwise the model is reset.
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

    using SharedRows = std::shared_ptr<const std::vector<ProductRow>>;

    int count() const { return static_cast<int>(m_places ? m_places->size() : m_source->size()); }
    // A copy of the rows shown, in order.
    std::vector<ProductRow> rows() const;
    const ProductRow& at(int row) const {
        const size_t place = static_cast<size_t>(row);
        return m_source->at(m_places ? m_places->at(place) : place);
    }
    // The row of the product with this id, or -1.
    Q_INVOKABLE int indexOfId(const QString& id) const;

    // Shows `source` (never null): all of it, or with `places` only the rows at those places, in
    // that order. `replaced`, when given, are the only places of `source` whose rows differ from
    // the list shown (ascending; ProductCatalogue::replacedPlaces): with the same places shown,
    // only those rows are signalled, without comparing the others.
    void show(SharedRows source, std::optional<std::vector<int>> places = std::nullopt,
              const std::vector<int>* replaced = nullptr);
    // Shows rows of its own.
    void setRows(std::vector<ProductRow> rows);
    // Replaces one listed row (dataChanged when it differs), for a product known to have changed,
    // without reading the whole list again; a shared list is copied first, never changed.
    void replaceRow(int row, ProductRow product);

signals:
    void countChanged();

private:
    SharedRows m_source;
    std::optional<std::vector<int>> m_places;
};
