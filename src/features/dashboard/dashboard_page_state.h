#pragma once

#include "core/clock.h"
#include "features/area_services.h"
#include "features/coalesced_reload.h"
#include "features/dashboard/dashboard_entries.h"
#include "features/gadget_list_model.h"
#include "features/metric_tile.h"
#include "services/api_client.h"
#include "services/local_database.h"
#include "services/sync_service.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <nlohmann/json.hpp>
#include <optional>
#include <qqmlintegration.h>
#include <vector>

// The dashboard's state: the greeting and user label, the four figures, the quick actions, the
// products that need restocking and the latest receipts, and the refresh that reloads them from
// the local database and the server; between refreshes they follow announced changes.
class DashboardPageState : public AreaServices, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loading READ loading NOTIFY figuresChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY figuresChanged)
    Q_PROPERTY(QString userLabel READ userLabel NOTIFY figuresChanged)
    Q_PROPERTY(QList<MetricTile> metrics READ metrics NOTIFY figuresChanged)
    Q_PROPERTY(QList<QuickAction> quickActions READ quickActions CONSTANT)
    Q_PROPERTY(bool emptyLanding READ emptyLanding NOTIFY figuresChanged)
    Q_PROPERTY(GadgetListModel* stockAttention READ stockAttentionModel CONSTANT)
    Q_PROPERTY(GadgetListModel* recentReceipts READ recentReceiptModel CONSTANT)
    Q_PROPERTY(QString syncIcon READ syncIcon NOTIFY syncStateChanged)
    Q_PROPERTY(bool syncEnabled READ syncEnabled NOTIFY syncStateChanged)

public:
    using Json = nlohmann::ordered_json;

    static constexpr const char* defaultUserLabel = "Ostrel Retail user";
    static constexpr int stockAttentionRows = 4;
    static constexpr int recentReceiptRows = 5;
    // Four metric columns from this window width, two below it.
    static constexpr double fourColumnsFromWidth = 700;

    // What a refresh reads from this device.
    struct LocalPart {
        ProductCatalogue::Rows products; // active, in name order (the shared catalogue's)
        qint64 pendingOperations = 0;
    };
    // What a refresh got from the server: the user label to show and the whole sales list.
    struct ServerPart {
        QString userLabel;
        Json sales = Json::array();
        bool read = false; // both replies came and had the expected shape
    };

    explicit DashboardPageState(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    // A refresh started by pulling the list is running (its indicator stays until it ends).
    bool refreshing() const { return m_pullRefreshes > 0; }
    // By the clock's hour whenever the view reads it.
    QString greeting() const;
    QString userLabel() const { return m_userLabel; }
    qint64 activeProductCount() const { return m_activeProducts; }
    qint64 pendingOperations() const { return m_pendingOperations; }
    const Json& recentSales() const { return m_recentSales; }
    double todayTotal() const { return m_todayTotal; }
    int todayCount() const { return m_todayCount; }
    int lowStockCount() const { return m_lowStockCount; }

    // The four cards in order; only "Waiting to sync" has an action ("pending": it opens the list
    // of those operations).
    QList<MetricTile> metrics() const { return m_metrics; }
    QList<QuickAction> quickActions() const;
    // Loaded, and no active products: the landing replaces the stock and receipt sections.
    bool emptyLanding() const { return !m_loading && m_activeProducts == 0; }
    // The first four low products by name.
    QList<StockAttentionLine> stockAttention() const {
        return m_stockAttention.rows<StockAttentionLine>();
    }
    GadgetListModel* stockAttentionModel() { return &m_stockAttention; }
    // The first five sales as the server listed them.
    QList<RecentReceipt> recentReceipts() const { return m_recentReceipts.rows<RecentReceipt>(); }
    GadgetListModel* recentReceiptModel() { return &m_recentReceipts; }

    SyncState syncState() const { return m_syncState; }
    QString syncIcon() const;
    bool syncEnabled() const { return m_syncState != SyncState::syncing; }

    Q_INVOKABLE int metricColumns(double width) const {
        return width >= fourColumnsFromWidth ? 4 : 2;
    }

    // Reloads everything (see refreshAsync); the Sync now button and the first load use it.
    Q_INVOKABLE void refresh();
    // The pull-to-refresh gesture: a refresh that keeps `refreshing` set until it ends.
    Q_INVOKABLE void pullToRefresh();
    // Synchronises, reads the local products and outbox count, asks the server for the user and
    // the sales, then applies everything in one step. Refreshes may overlap; each applies its own
    // results. A failed local read ends it with nothing applied; the server part fails silently.
    // Never throws.
    QCoro::Task<void> refreshAsync();

    // A quick action or a card's action by its name ("sell", "inventory", "documents" or
    // "pending").
    Q_INVOKABLE void chooseAction(const QString& action);

    // The catalogue's products (read again unless a read since the latest change has them) and
    // the outbox count; throws when either cannot be read.
    QCoro::Task<LocalPart> readLocalPart(LocalDatabase& database);
    // The user label and sales after the two server calls; the label stays `currentLabel` and the
    // sales are empty when either call fails or a reply has another shape. Never throws.
    static QCoro::Task<ServerPart> readServerPart(HttpClient& client, QString currentLabel);
    // Applies one refresh's results in one step, with "today" taken from the clock.
    void apply(LocalPart local, ServerPart server);
    // Between refreshes the figures follow what changed: the local part whenever the database
    // announces changed products or outbox operations, the server part (re-read without a
    // synchronisation, so nothing starts another round) whenever a synchronisation delivered
    // operations. Both wait for the first refresh, and a failed read keeps what is shown.
    QCoro::Task<void> followLocalChanges();
    QCoro::Task<void> followDeliveries();

    // For tests: the source of the current local time (greeting and today's sales).
    void setClock(Clock clock);

    // The first refresh starts when the view has set the services.
    void start();
    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void figuresChanged();
    void refreshingChanged();
    void syncStateChanged();
    void sellRequested();
    void inventoryRequested();
    void documentsRequested();
    void pendingOperationsRequested();

private:
    void showSyncState(SyncState state);
    void applyLocal(LocalPart local);
    void applyServer(ServerPart server);
    void rebuildViewLists();

    bool m_started = false;
    Clock m_clock = systemNow;
    CoalescedReload m_localFollow;
    CoalescedReload m_deliveryFollow;

    bool m_loading = true;
    int m_pullRefreshes = 0;
    QString m_userLabel = QString::fromLatin1(defaultUserLabel);
    // Of the products read, only what the cards and rows show is kept: with a large catalogue a
    // copy of every row would cost tens of megabytes for a count and four rows.
    qint64 m_activeProducts = 0;
    qint64 m_pendingOperations = 0;
    std::vector<ProductRow> m_firstLowProducts; // by name, at most stockAttentionRows
    Json m_recentSales = Json::array();
    double m_todayTotal = 0;
    int m_todayCount = 0;
    int m_lowStockCount = 0;
    SyncState m_syncState = SyncState::idle;

    QList<MetricTile> m_metrics;
    // Lists that change in place, so a reload keeps the rows on screen that stayed the same.
    GadgetListModel m_stockAttention{StockAttentionLine::staticMetaObject};
    GadgetListModel m_recentReceipts{RecentReceipt::staticMetaObject};
};
