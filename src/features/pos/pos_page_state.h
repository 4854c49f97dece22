#pragma once

#include "cart.h"
#include "cash_sale.h"
#include "core/product_list_model.h"
#include "services/local_database.h"
#include "services/sync_service.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

// The Sell area's state: the active products as last read, the cart, its value, and the cash
// checkout that records the cart as one sale in the outbox and lowers the local stock, so selling
// works without a connection. The shell makes it once and keeps it while the user switches
// areas; the cart lives as long as the shell.
class PosPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(LocalDatabase* database READ database WRITE setDatabase NOTIFY servicesChanged)
    Q_PROPERTY(SyncService* sync READ sync WRITE setSync NOTIFY servicesChanged)
    Q_PROPERTY(ProductListModel* products READ products CONSTANT)
    // Product id -> quantity, for the tiles' badges.
    Q_PROPERTY(QVariantMap cart READ cartMap NOTIFY cartChanged)
    Q_PROPERTY(double total READ total NOTIFY cartChanged)
    Q_PROPERTY(QString unitsText READ unitsText NOTIFY cartChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY cartChanged)
    Q_PROPERTY(bool checkingOut READ checkingOut NOTIFY checkingOutChanged)
    Q_PROPERTY(bool canCheckout READ canCheckout NOTIFY canCheckoutChanged)

public:
    static constexpr const char* savedMessage = "Sale saved. It will sync automatically.";
    // The grid: a tile of at most 220 plus a 12-pixel gap per column, 145 high, 16 of margin.
    static constexpr double columnExtent = 232;
    static constexpr double tileGap = 12;
    static constexpr double tileHeight = 145;
    static constexpr double gridMargin = 16;

    explicit PosPageState(QObject* parent = nullptr);

    LocalDatabase* database() const { return m_database; }
    void setDatabase(LocalDatabase* database);
    SyncService* sync() const { return m_sync; }
    void setSync(SyncService* sync);
    ProductListModel* products() { return &m_products; }

    const Cart& cart() const { return m_cart; }
    QVariantMap cartMap() const { return m_cartMap; }
    // The cart's value: for every listed product, its cart quantity times its selling price,
    // summed in list order.
    double total() const { return m_total; }
    // "<units> items" (no singular) and the total, both whole numbers, halves away from zero.
    QString unitsText() const;
    QString totalText() const;
    bool checkingOut() const { return m_checkingOut; }
    bool canCheckout() const { return !m_cart.isEmpty() && !m_checkingOut; }

    // Starts the first load, once, when the database is known.
    void start();
    // Reads the active products again; the cart is not touched. A failing read keeps the list.
    QCoro::Task<void> load();
    // The area was shown again: reads the products again (unless a read is under way), so stock
    // and products that a synchronisation brought in meanwhile appear. The grid keeps its place.
    Q_INVOKABLE void areaShown();

    // A tile takes taps only while the product's stock is greater than its cart quantity.
    Q_INVOKABLE bool takesTaps(double stockQuantity, double cartQuantity) const {
        return stockQuantity > cartQuantity;
    }
    // Whether a tap on the product adds a unit: when its tile takes taps and no checkout is being
    // written (the cart is emptied once the write is done, which would lose the unit).
    Q_INVOKABLE bool canAdd(const QString& productId) const;
    // A tile tap: one more unit of the product; false when the tap does nothing.
    Q_INVOKABLE bool addToCart(const QString& productId);

    // The checkout button. Does nothing with an empty cart or while a checkout runs.
    Q_INVOKABLE void checkout();
    // Records the cart as one cash sale (outbox operation and stock rows in one transaction),
    // empties the cart, reloads the products, starts a synchronisation without waiting and shows
    // the saved message. A failing write leaves the database and the cart as they were and is
    // thrown here.
    QCoro::Task<void> checkoutAsync();

    // Grid geometry for a width inside the margins: (width / 232) rounded up columns (at least
    // one), and the cell each tile takes with its gap, so the tiles share the width equally.
    Q_INVOKABLE int columnsFor(double innerWidth) const;
    Q_INVOKABLE double cellWidthFor(double innerWidth) const;
    // A stored number as plain number text (12000 -> "12000.0"), and a whole number (a badge).
    Q_INVOKABLE QString plainNumber(double value) const;
    Q_INVOKABLE QString wholeNumber(double value) const;

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void servicesChanged();
    void cartChanged();
    void checkingOutChanged();
    void canCheckoutChanged();

private:
    class CheckoutRun;

    int rowOf(const QString& productId) const;
    QCoro::Task<void> showStoredRows(const std::vector<cashsale::Line>& lines);
    // The listed products that are in the cart, in list order, with their cart quantity.
    std::vector<cashsale::Line> soldLines() const;
    void cartUpdated();
    void setCheckingOut(bool checkingOut);

    QPointer<LocalDatabase> m_database;
    QPointer<SyncService> m_sync;
    bool m_started = false;
    int m_loadsRunning = 0;
    ProductListModel m_products;
    // Product id -> row, rebuilt after the model was reset (an in-place reload keeps the rows).
    mutable QHash<QString, int> m_rowById;
    mutable bool m_rowsIndexed = false;
    Cart m_cart;
    QVariantMap m_cartMap;
    double m_total = 0;
    bool m_checkingOut = false;
};
