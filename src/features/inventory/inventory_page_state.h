#pragma once

#include "features/area_services.h"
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
// switches areas), the active products matching the search among the shell's product catalogue,
// the visible ones, the four summary figures, the refresh gesture, stock adjustments and new
// products. Everything shown comes from the catalogue, which reads the local database again
// whenever it announces changed products; the area keeps only places in it. The server is reached
// only by the refresh (a synchronisation), a recorded adjustment (through the outbox) and a new
// product.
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
    // Every change finds the matching products again at once, in the catalogue.
    void setSearchText(const QString& text);
    // The clear button: empties the search text (and so lists every product).
    Q_INVOKABLE void clearSearch() { setSearchText({}); }

    StockFilter filter() const { return m_filter; }
    // Narrows the visible products; never reads the database.
    void setFilter(StockFilter filter);
    int filterIndex() const { return int(m_filter); }
    void setFilterIndex(int index);
    static bool passes(StockFilter filter, const ProductRow& product);

    // A copy of the products matching the search, ordered by name.
    std::vector<ProductRow> products() const;
    InventoryListModel* visibleProducts() { return &m_visible; }
    const Summary& summary() const { return m_summary; }
    // "All (3)", "Low (1)", "Out (1)", "Healthy".
    QList<SegmentEntry> filterSegments() const;
    // The four figure tiles: products, units in stock, those needing attention, stock value.
    QList<MetricTile> metrics() const;
    // "12 shown".
    QString shownText() const;
    bool refreshing() const { return m_refreshing; }

    // Reads the catalogue again unless a read since the latest change has it; the list follows.
    // A failing read keeps the list.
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
    // After each new catalogue or search text replaced the product list.
    void productsLoaded();

private:
    // The catalogue, shown from now on (once connected).
    ProductCatalogue* followCatalogue();
    // Finds the products matching the search in the catalogue's rows and shows them.
    void showProducts();
    const ProductRow& product(int place) const { return (*m_rows)[size_t(place)]; }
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
    // The catalogue's rows last shown, and the places of those matching the search.
    ProductCatalogue::Rows m_rows;
    std::vector<int> m_matching;
    Summary m_summary;
    InventoryListModel m_visible;
    bool m_refreshing = false;
    StockAdjustmentState* m_adjustment = nullptr;
    NewProductFormState* m_productForm = nullptr;
};
