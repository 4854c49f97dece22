/*
 * Loads and holds what the dashboard shows, along one full path and two partial ones.
 * refreshAsync() synchronises, reads the local data, asks the server and hands both halves to
 * apply(), which alone ends the loading state. followLocalChanges() and followDeliveries() renew
 * one half each; start() connects them to the services' signals through CoalescedReload, and they
 * do nothing until a full refresh has been applied. Whenever results are applied, the members are
 * set first, then the view lists are rebuilt from them, and figuresChanged() comes last so that
 * views read finished lists.
 */
#include "dashboard_page_state.h"

#include "core/number_text.h"
#include "dashboard_figures.h"
#include "services/fire_and_forget.h"

#include <QColor>
#include <stdexcept>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

// `action`: what tapping the card does (see chooseAction); empty for a card that is only a figure.
MetricTile metric(const char* label, const QString& value, const char* icon, QRgb accent,
                  const char* action = "") {
    return {QString::fromUtf8(label), value, QString::fromLatin1(icon), QColor::fromRgb(accent),
            QString::fromLatin1(action)};
}

// One server call whose failure is only remembered, so the two calls can run side by side and
// both be waited for. `path` is a literal: nothing is read from it after the first suspension.
QCoro::Task<std::optional<Json>> tryGet(HttpClient& client, const char* path) {
    try {
        const QString target = QString::fromLatin1(path);
        HttpResponse response = co_await client.get(target);
        co_return std::move(response.data);
    } catch (...) {
        // An empty result stands for any failure, so the exception cannot leave readServerPart()
        // while its other call is still running.
        co_return std::nullopt;
    }
}

} // namespace

DashboardPageState::DashboardPageState(QObject* parent)
    : AreaServices(parent), m_localFollow([this] { return followLocalChanges(); }),
      m_deliveryFollow([this] { return followDeliveries(); }) {
    // Builds the four cards from the initial zeros, so the view has them before the first load.
    rebuildViewLists();
}

void DashboardPageState::setClock(Clock clock) {
    m_clock = std::move(clock);
    // Makes bindings read the greeting again. Today's count and total keep the date they were
    // worked out with until server data is next applied.
    emit figuresChanged();
}

QString DashboardPageState::greeting() const {
    return dashboard::greeting(m_clock().toLocalTime().time().hour());
}

QList<QuickAction> DashboardPageState::quickActions() const {
    struct Action {
        const char* title;
        const char* subtitle;
        const char* icon;
        bool highlighted;
        const char* action;
    };
    static constexpr Action actions[] = {
        {"Make a sale", "Open the checkout", "point_of_sale", true, "sell"},
        {"Manage stock", "Count or receive items", "inventory_2", false, "inventory"},
        {"Business documents", "Create invoices, proformas, quotations, delivery notes, and more",
         "description", false, "documents"},
    };
    QList<QuickAction> list;
    for (const Action& entry : actions) {
        list.append({QString::fromUtf8(entry.title), QString::fromUtf8(entry.subtitle),
                     QString::fromLatin1(entry.icon), entry.highlighted,
                     QString::fromLatin1(entry.action)});
    }
    return list;
}

QString DashboardPageState::syncIcon() const {
    // Without a default case, a compiler can warn when SyncState gains a value.
    switch (m_syncState) {
    case SyncState::syncing:
        return QStringLiteral("sync");
    case SyncState::offline:
        return QStringLiteral("cloud_off");
    case SyncState::idle:
    case SyncState::failed:
        break;
    }
    return QStringLiteral("cloud_done");
}

void DashboardPageState::showSyncState(SyncState state) {
    if (m_syncState != state) {
        m_syncState = state;
        emit syncStateChanged();
    }
}

void DashboardPageState::start() {
    // Returning before m_started is set lets a later call succeed once the services are there;
    // after a success, further calls would connect the signals twice and are ignored.
    if (m_started || !m_api || !m_database || !m_sync) {
        return;
    }
    m_started = true;
    refresh();
    // The button listens from here on, starting at idle; nothing earlier is replayed.
    connect(m_sync, &SyncService::states, this, &DashboardPageState::showSyncState,
            Qt::QueuedConnection);
    // Product and outbox changes share one CoalescedReload, so a write that touches both can be
    // met by one read. Queued delivery starts that read from the event loop, not inside the code
    // that emits the signal.
    connect(m_database, &LocalDatabase::productsChanged, &m_localFollow, &CoalescedReload::request,
            Qt::QueuedConnection);
    connect(m_database, &LocalDatabase::outboxChanged, &m_localFollow, &CoalescedReload::request,
            Qt::QueuedConnection);
    connect(m_sync, &SyncService::operationsDelivered, &m_deliveryFollow, &CoalescedReload::request,
            Qt::QueuedConnection);
}

void DashboardPageState::refresh() {
    fireAndForget(refreshAsync());
}

void DashboardPageState::pullToRefresh() {
    // A counter, not a flag, because pulls can overlap: two of them take it through 1, 2, 1, 0,
    // and refreshingChanged() is emitted only on reaching 1 from 0 and on returning to 0.
    if (++m_pullRefreshes == 1) {
        emit refreshingChanged();
    }
    // The pointer is passed as a parameter because a coroutine copies its parameters into its
    // frame. A capture would belong to the temporary lambda, which is gone once this statement
    // ends, while the coroutine may still be suspended.
    fireAndForget([](QPointer<DashboardPageState> self) -> QCoro::Task<void> {
        co_await self->refreshAsync();
        if (self && --self->m_pullRefreshes == 0) {
            emit self->refreshingChanged();
        }
    }(this));
}

void DashboardPageState::chooseAction(const QString& action) {
    if (action == QLatin1String("sell")) {
        emit sellRequested();
    } else if (action == QLatin1String("inventory")) {
        emit inventoryRequested();
    } else if (action == QLatin1String("documents")) {
        emit documentsRequested();
    } else if (action == QLatin1String("pending")) {
        emit pendingOperationsRequested();
    }
}

QCoro::Task<void> DashboardPageState::refreshAsync() {
    // Any of these objects can be destroyed while the coroutine is suspended, so each one still
    // needed is checked again after a wait.
    QPointer<DashboardPageState> self(this);
    QPointer<ApiClient> api = m_api;
    QPointer<LocalDatabase> database = m_database;
    QPointer<SyncService> sync = m_sync;
    if (!api || !database || !sync) {
        co_return;
    }
    // 1. Joins a running synchronisation; never throws.
    co_await sync->sync();
    if (!self || !database || !api) {
        co_return;
    }
    // 2. A failed read ends the refresh: the previous figures (or the progress) stay.
    LocalPart local;
    try {
        local = co_await readLocalPart(*database);
    } catch (...) {
        co_return;
    }
    if (!self || !api) {
        co_return;
    }
    // 3. The server part starts from the label shown now.
    const QString currentLabel = m_userLabel;
    ServerPart server = co_await readServerPart(api->client(), currentLabel);
    // 4.–5. Dropped when the dashboard is gone.
    if (self) {
        // Applied even when server.read is false, so the page can leave its loading state without
        // the server: the label is kept, and the empty sales list gives zero sales and no
        // receipts.
        apply(std::move(local), std::move(server));
    }
}

QCoro::Task<DashboardPageState::LocalPart>
DashboardPageState::readLocalPart(LocalDatabase& database) {
    LocalPart local;
    QPointer<ProductCatalogue> products = catalogue();
    co_await products->readNow();
    // A catalogue that is gone or still unread becomes an exception. refreshAsync() catches it
    // itself; from followLocalChanges() it travels up to CoalescedReload::runAll(), which drops
    // it. Either way nothing is applied.
    if (!products || !products->isRead()) {
        throw std::runtime_error("The products could not be read.");
    }
    local.products = products->rows();
    local.pendingOperations = co_await database.pendingOperationCount();
    co_return local;
}

QCoro::Task<DashboardPageState::ServerPart>
DashboardPageState::readServerPart(HttpClient& client, QString currentLabel) {
    ServerPart part{std::move(currentLabel), Json::array()};
    // Both calls are under way before either is waited for.
    QCoro::Task<std::optional<Json>> meCall = tryGet(client, "/users/me");
    QCoro::Task<std::optional<Json>> salesCall = tryGet(client, "/sales");
    // Both results are awaited before either is tested, so a failure of the first call does not
    // leave the second one running unattended.
    const std::optional<Json> me = co_await std::move(meCall);
    const std::optional<Json> sales = co_await std::move(salesCall);
    // The part returned here has read still false, the current label and no sales.
    if (!me || !sales) {
        co_return part;
    }
    std::optional<dashboard::ServerReplies> replies = dashboard::readServerReplies(*me, *sales);
    if (replies) {
        if (replies->fullName) {
            part.userLabel = *replies->fullName;
        }
        part.sales = std::move(replies->sales);
        part.read = true;
    }
    co_return part;
}

QCoro::Task<void> DashboardPageState::followLocalChanges() {
    QPointer<DashboardPageState> self(this);
    QPointer<LocalDatabase> database = m_database;
    // Until a full refresh has been applied, a partial one would show half the figures. If the
    // first refresh fails on its local read, m_loading stays true and changes are skipped until a
    // later refresh gets through.
    if (m_loading || !database) {
        co_return;
    }
    LocalPart local = co_await readLocalPart(*database);
    if (self) {
        applyLocal(std::move(local));
        rebuildViewLists();
        emit figuresChanged();
    }
}

QCoro::Task<void> DashboardPageState::followDeliveries() {
    QPointer<DashboardPageState> self(this);
    QPointer<ApiClient> api = m_api;
    if (m_loading || !api) {
        co_return;
    }
    const QString currentLabel = m_userLabel;
    ServerPart server = co_await readServerPart(api->client(), currentLabel);
    // A failed read is dropped here, unlike in apply(), because its empty sales list would wipe
    // the figures and receipts already on screen.
    if (self && server.read) {
        applyServer(std::move(server));
        rebuildViewLists();
        emit figuresChanged();
    }
}

void DashboardPageState::apply(LocalPart local, ServerPart server) {
    // Neither half emits anything by itself, so views are told once, when both are in place.
    applyServer(std::move(server));
    applyLocal(std::move(local));
    m_loading = false;
    rebuildViewLists();
    emit figuresChanged();
}

void DashboardPageState::applyServer(ServerPart server) {
    // The day is taken when the reply is applied, not when it was asked for, so a reply that
    // arrives after midnight is counted for the new day.
    const QDate today = m_clock().toLocalTime().date();
    const dashboard::SalesOfTheDay sold = dashboard::salesOn(server.sales, today);
    m_userLabel = std::move(server.userLabel);
    m_recentSales = Json::array();
    for (const Json& sale : server.sales) {
        // Only the kept rows stop here; the sums above cover the whole list. With eight sales
        // today, the count includes all eight and the receipts show the first five.
        if (m_recentSales.size() == size_t(recentReceiptRows)) {
            break;
        }
        m_recentSales.push_back(sale);
    }
    m_todayCount = sold.count;
    m_todayTotal = sold.total;
}

void DashboardPageState::applyLocal(LocalPart local) {
    m_activeProducts = qint64(local.products->size());
    m_pendingOperations = local.pendingOperations;
    m_lowStockCount = 0;
    // Emptied first, or products from the previous read would take up the few places.
    m_firstLowProducts.clear();
    for (const ProductRow& product : *local.products) {
        if (dashboard::isLowStock(product)) {
            // Counting goes on after the rows are full: seven low products give a count of 7 and
            // four rows.
            ++m_lowStockCount;
            if (m_firstLowProducts.size() < size_t(stockAttentionRows)) {
                m_firstLowProducts.push_back(product);
            }
        }
    }
}

void DashboardPageState::rebuildViewLists() {
    const auto whole = [](qint64 value) {
        return QString::number(value);
    };
    // The fourth card depends on the outbox: with 3 operations pending it shows "Waiting to sync"
    // and can be tapped, with 0 it shows the low-stock count instead. The low-stock rows below are
    // filled in both cases.
    m_metrics = {
        metric("Sales today", numbertext::moneyText(m_todayTotal), "trending_up", 0xFF087A52),
        metric("Transactions", whole(m_todayCount), "receipt_long", 0xFF4169A1),
        metric("Products", whole(m_activeProducts), "inventory_2", 0xFF8A5B20),
        m_pendingOperations > 0
            ? metric("Waiting to sync", whole(m_pendingOperations), "cloud_upload", 0xFF7B5DA7,
                     "pending")
            : metric("Low stock", whole(m_lowStockCount), "warning_amber", 0xFFBE5A2D),
    };

    QList<StockAttentionLine> attention;
    for (const ProductRow& product : m_firstLowProducts) {
        attention.append(
            {dashboard::avatarLetter(product.name), product.name, product.sku,
             numbertext::plainNumberText(product.stockQuantity) + QStringLiteral(" left")});
    }
    m_stockAttention.setRows(attention);

    QList<RecentReceipt> receipts;
    // The rows are formatted again from the stored sales at each rebuild, also after a purely
    // local change.
    for (const Json& sale : m_recentSales) {
        const dashboard::ReceiptLine line = dashboard::receiptLine(sale);
        receipts.append({line.title, line.subtitle, line.amount});
    }
    m_recentReceipts.setRows(receipts);
}
