#pragma once

#include "features/area_services.h"
#include "features/coalesced_reload.h"
#include "features/metric_tile.h"
#include "features/segment_entry.h"
#include "inventory_list_model.h"
#include "new_product_form_state.h"
#include "services/api_client.h"
#include "services/local_database.h"
#include "services/sync_service.h"
#include "stock_adjustment_state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <qqmlintegration.h>
#include <vector>

// The stock area's state: the search text and the selected filter (both kept while the user
// switches areas), the active products matching the search as last read from the local database,
// the visible ones, the four summary figures, the refresh gesture, stock adjustments and new
// products. Everything shown comes from the local database, read again whenever it announces
// changed products; the server is reached only by the refresh (a synchronisation), a recorded
// adjustment (through the outbox) and a new product.
class InventoryPageState : public AreaServices, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int filter READ filterIndex WRITE setFilterIndex NOTIFY filterChanged)
    Q_PROPERTY(QList<SegmentEntry> filterSegments READ filterSegments NOTIFY summaryChanged)
    Q_PROPERTY(QList<MetricTile> metrics READ metrics NOTIFY summaryChanged)
    Q_PROPERTY(InventoryListModel* visibleProducts READ visibleProducts CONSTANT)
    Q_PROPERTY(QString shownText READ shownText NOTIFY visibleChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(StockAdjustmentState* adjustment READ adjustment NOTIFY adjustmentChanged)
    Q_PROPERTY(NewProductFormState* productForm READ productForm NOTIFY productFormChanged)

public:
    enum class StockFilter { all, low, out, healthy };
    Q_ENUM(StockFilter)

    // The figures over the whole product list, whatever the filter.
    struct Summary {
        int products = 0;
        double units = 0;
        int low = 0;
        int out = 0;
        double stockValue = 0;
        int needAttention() const { return low + out; }
    };

    // Layout breakpoints of the area's width, in logical pixels.
    static constexpr double wideMarginFromWidth = 650;
    static constexpr double fourColumnsFromWidth = 1000;
    static constexpr double wideTilesFromWidth = 560;

    explicit InventoryPageState(QObject* parent = nullptr);

    // The first load, once; QML calls it when the component is complete.
    void start();

    QString searchText() const { return m_searchText; }
    // Every change reads the products again at once; earlier reads are not cancelled.
    void setSearchText(const QString& text);
    // The clear button: empties the search text (and so reads again).
    Q_INVOKABLE void clearSearch() { setSearchText({}); }

    StockFilter filter() const { return m_filter; }
    // Narrows the visible products; never reads the database.
    void setFilter(StockFilter filter);
    int filterIndex() const { return int(m_filter); }
    void setFilterIndex(int index);
    static bool passes(StockFilter filter, const ProductRow& product);

    // The products as last read, ordered by name.
    const std::vector<ProductRow>& products() const { return m_products; }
    InventoryListModel* visibleProducts() { return &m_visible; }
    const Summary& summary() const { return m_summary; }
    // "All (3)", "Low (1)", "Out (1)", "Healthy".
    QList<SegmentEntry> filterSegments() const;
    // The four figure tiles: products, units in stock, those needing attention, stock value.
    QList<MetricTile> metrics() const;
    // "12 shown".
    QString shownText() const;
    bool refreshing() const { return m_refreshing; }

    // Reads the active products matching the search text; when the area still exists, the result
    // replaces the product list. Failures reach the caller (the list stays as it was).
    QCoro::Task<void> load();
    // The refresh gesture: a synchronisation, then a load.
    Q_INVOKABLE void refresh();
    QCoro::Task<void> refreshAsync();

    // The adjustment dialog of a listed product, and the recording of what it was confirmed with.
    Q_INVOKABLE void adjust(const QString& productId);
    QCoro::Task<void> adjustAsync(ProductRow product);
    StockAdjustmentState* adjustment() const { return m_adjustment; }

    // The new-product form, and the creation of what it was confirmed with.
    Q_INVOKABLE void addProduct();
    QCoro::Task<void> addProductAsync();
    NewProductFormState* productForm() const { return m_productForm; }

    Q_INVOKABLE double pageMargin(double width) const {
        return width >= wideMarginFromWidth ? 22 : 14;
    }
    Q_INVOKABLE int metricColumns(double width) const {
        return width >= fourColumnsFromWidth ? 4 : 2;
    }
    // A tile's width over its height.
    Q_INVOKABLE double metricAspect(double width) const {
        return width >= wideTilesFromWidth ? 2.4 : 1.55;
    }

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void searchTextChanged();
    void filterChanged();
    void summaryChanged();
    void visibleChanged();
    void refreshingChanged();
    void adjustmentChanged();
    void productFormChanged();
    // After each completed read replaced the product list.
    void productsLoaded();

private:
    void setProducts(std::vector<ProductRow> products);
    void updateVisible();
    void setRefreshing(bool refreshing);
    void setAdjustment(StockAdjustmentState* adjustment);
    void setProductForm(NewProductFormState* form);
    QCoro::Task<void> recordAdjustment(const ProductRow& product,
                                       const StockAdjustmentState::Outcome& outcome);
    QCoro::Task<QString> createProduct(const NewProductFormState::Fields& fields);

    bool m_started = false;
    QString m_searchText;
    StockFilter m_filter = StockFilter::all;
    std::vector<ProductRow> m_products;
    Summary m_summary;
    InventoryListModel m_visible;
    CoalescedReload m_followChanges;
    bool m_refreshing = false;
    StockAdjustmentState* m_adjustment = nullptr;
    NewProductFormState* m_productForm = nullptr;
};
