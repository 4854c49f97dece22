#include "inventory_page_state.h"

#include "core/number_text.h"
#include "core/signalled_or_gone.h"
#include "features/product_search.h"
#include "kit/snack_bar.h"
#include "services/fire_and_forget.h"
#include "stock_state.h"

#include <QColor>
#include <QUuid>
#include <utility>

// Arguments of awaited calls are named locals: g++ 12 mishandles by-value arguments built inside
// a co_await expression.

namespace {

// What a dialog's state was confirmed with once it closes; nothing when it was cancelled or
// destroyed first.
template <typename Dialog>
QCoro::Task<std::optional<typename Dialog::Outcome>> outcomeOf(Dialog* dialog) {
    const auto closedWith =
        co_await signalledOrGone(dialog, &Dialog::closed, [dialog] { return dialog->outcome(); });
    co_return closedWith.value_or(std::nullopt);
}

} // namespace

InventoryPageState::InventoryPageState(QObject* parent)
    : AreaServices(parent), m_rows(std::make_shared<const std::vector<ProductRow>>()),
      m_visible(this) {}

void InventoryPageState::start() {
    if (m_started || !m_database) {
        return;
    }
    m_started = true;
    followCatalogue();
}

ProductCatalogue* InventoryPageState::followCatalogue() {
    // The list follows the store: the first pull, a sale, an adjustment, a product added.
    return AreaServices::followCatalogue(&InventoryPageState::showProducts);
}

std::vector<ProductRow> InventoryPageState::products() const {
    std::vector<ProductRow> copy;
    copy.reserve(m_matching.size());
    for (const int place : m_matching) {
        copy.push_back(product(place));
    }
    return copy;
}

void InventoryPageState::setSearchText(const QString& text) {
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    emit searchTextChanged();
    if (m_followed && m_followed->isRead()) {
        showProducts();
    }
}

void InventoryPageState::setFilter(StockFilter filter) {
    if (filter == m_filter) {
        return;
    }
    m_filter = filter;
    emit filterChanged();
    updateVisible();
}

void InventoryPageState::setFilterIndex(int index) {
    if (index >= int(StockFilter::all) && index <= int(StockFilter::healthy)) {
        setFilter(StockFilter(index));
    }
}

bool InventoryPageState::passes(StockFilter filter, const ProductRow& product) {
    switch (filter) {
    case StockFilter::all:
        return true;
    case StockFilter::low:
        return stock::levelOf(product) == stock::Level::low;
    case StockFilter::out:
        return stock::levelOf(product) == stock::Level::out;
    case StockFilter::healthy:
        // Only the level is compared: with a negative level an empty shelf passes too.
        return product.stockQuantity > product.lowStockLevel;
    }
    return false;
}

QList<SegmentEntry> InventoryPageState::filterSegments() const {
    return {{QStringLiteral("All (%1)").arg(m_summary.products), {}},
            {QStringLiteral("Low (%1)").arg(m_summary.low), {}},
            {QStringLiteral("Out (%1)").arg(m_summary.out), {}},
            {QStringLiteral("Healthy"), {}}};
}

QList<MetricTile> InventoryPageState::metrics() const {
    const auto tile = [](const char* label, const QString& value, const char* icon, QRgb color) {
        return MetricTile{QString::fromLatin1(label),
                          value,
                          QString::fromLatin1(icon),
                          QColor::fromRgba(color),
                          {}};
    };
    return {
        tile("Products", QString::number(m_summary.products), "category", 0xFF087A52),
        tile("Units in stock", numbertext::wholeNumberText(m_summary.units), "inventory_2",
             0xFF2196F3),
        tile("Need attention", QString::number(m_summary.needAttention()), "warning_amber",
             0xFFEF6C00),
        tile("Stock value", numbertext::moneyText(m_summary.stockValue), "payments", 0xFF9C27B0)};
}

QString InventoryPageState::shownText() const {
    return QStringLiteral("%1 shown").arg(m_visible.count());
}

QCoro::Task<void> InventoryPageState::load() {
    if (!m_database) {
        return []() -> QCoro::Task<void> {
            co_return;
        }();
    }
    return followCatalogue()->readNow();
}

void InventoryPageState::showProducts() {
    m_rows = catalogue()->rows();
    m_matching.clear();
    const QString pattern = productsearch::patternFor(m_searchText);
    for (size_t place = 0; place < m_rows->size(); ++place) {
        if (pattern.isEmpty() || productsearch::matches((*m_rows)[place], pattern)) {
            m_matching.push_back(int(place));
        }
    }
    Summary summary;
    for (const int place : m_matching) {
        const ProductRow& product = this->product(place);
        ++summary.products;
        summary.units += product.stockQuantity;
        summary.stockValue += product.stockQuantity * product.costPrice;
        switch (stock::levelOf(product)) {
        case stock::Level::out:
            ++summary.out;
            break;
        case stock::Level::low:
            ++summary.low;
            break;
        case stock::Level::inStock:
            break;
        }
    }
    m_summary = summary;
    emit summaryChanged();
    updateVisible();
    emit productsLoaded();
}

void InventoryPageState::updateVisible() {
    std::vector<int> visible;
    if (m_filter == StockFilter::all) {
        visible = m_matching;
    } else {
        for (const int place : m_matching) {
            if (passes(m_filter, product(place))) {
                visible.push_back(place);
            }
        }
    }
    const int before = m_visible.count();
    m_visible.show(m_rows, std::move(visible), m_followed ? m_followed->replacedPlaces() : nullptr);
    if (m_visible.count() != before) {
        emit visibleChanged();
    }
}

void InventoryPageState::setRefreshing(bool refreshing) {
    if (m_refreshing != refreshing) {
        m_refreshing = refreshing;
        emit refreshingChanged();
    }
}

void InventoryPageState::refresh() {
    fireAndForget(refreshAsync());
}

QCoro::Task<void> InventoryPageState::refreshAsync() {
    if (m_refreshing) {
        co_return;
    }
    QPointer<InventoryPageState> self(this);
    setRefreshing(true);
    if (SyncService* sync = m_sync) {
        co_await sync->sync(); // never fails: the outcome is in the sync state
    }
    if (!self) {
        co_return;
    }
    try {
        co_await load();
    } catch (...) {
        // The list stays as it was; the indicator must still stop.
    }
    if (self) {
        setRefreshing(false);
    }
}

void InventoryPageState::adjust(const QString& productId) {
    for (const int place : m_matching) {
        if (product(place).id == productId) {
            fireAndForget(adjustAsync(product(place)));
            return;
        }
    }
}

QCoro::Task<void> InventoryPageState::adjustAsync(ProductRow product) {
    QPointer<InventoryPageState> self(this);
    auto* dialog = new StockAdjustmentState(product, this);
    setAdjustment(dialog);
    const std::optional<StockAdjustmentState::Outcome> outcome = co_await outcomeOf(dialog);
    if (!self || !outcome) {
        co_return;
    }
    co_await recordAdjustment(product, *outcome);
}

QCoro::Task<void>
InventoryPageState::recordAdjustment(const ProductRow& product,
                                     const StockAdjustmentState::Outcome& outcome) {
    const std::optional<double> delta = stockadjustment::deltaOf(outcome);
    LocalDatabase* database = m_database;
    if (!delta || !database) {
        co_return; // nothing recorded, nothing shown
    }
    QPointer<InventoryPageState> self(this);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The operation and the stock change are written together or not at all, and the new stock
    // and version come from the stored row: an adjustment confirmed while another one is being
    // written, or after a pull brought a newer row, adds to what is stored, not to the listed
    // copy.
    DatabaseBatch batch;
    batch.queueOperation(
        id, QStringLiteral("inventory.adjust"),
        stockadjustment::payload(id, product.id, *delta, outcome.movementType, outcome.reasonText));
    batch.changeStock(product.id, *delta);
    co_await database->transaction(std::move(batch));
    if (!self) {
        co_return;
    }
    // Also answers the adjustment's own change announcement.
    co_await load();
    if (!self) {
        co_return;
    }
    if (SyncService* sync = m_sync) {
        fireAndForget(sync->sync()); // not awaited: the changed card is the confirmation
    }
}

void InventoryPageState::setAdjustment(StockAdjustmentState* adjustment) {
    // A closed dialog's state stays until the next one replaces it, so the view, which fades out
    // after closing, never sees it vanish.
    StockAdjustmentState* previous = std::exchange(m_adjustment, adjustment);
    emit adjustmentChanged();
    if (previous) {
        previous->deleteLater();
    }
}

void InventoryPageState::addProduct() {
    fireAndForget(addProductAsync());
}

QCoro::Task<void> InventoryPageState::addProductAsync() {
    QPointer<InventoryPageState> self(this);
    auto* form = new NewProductFormState(this);
    setProductForm(form);
    const std::optional<NewProductFormState::Fields> fields = co_await outcomeOf(form);
    if (!self || !fields) {
        co_return;
    }
    const QString message = co_await createProduct(*fields);
    if (self && !message.isEmpty()) {
        SnackBar::instance()->show(message);
    }
}

// Posts the product and stores the server's record of it; gives the message to show.
QCoro::Task<QString> InventoryPageState::createProduct(const NewProductFormState::Fields& fields) {
    const std::optional<nlohmann::ordered_json> body = newproduct::requestBody(fields);
    if (!body) {
        co_return QString::fromLatin1(newproduct::incompleteMessage);
    }
    QPointer<ApiClient> api = m_api;
    QPointer<LocalDatabase> database = m_database;
    if (!api || !database) {
        co_return QString();
    }
    QPointer<InventoryPageState> self(this);
    try {
        const QString path = QStringLiteral("/products");
        const HttpResponse response = co_await api->client().post(path, *body);
        if (!newproduct::isProductRecord(response.data)) {
            co_return QString::fromLatin1(newproduct::unusableReplyMessage);
        }
        // The record as received: the server's own columns, other keys ignored.
        if (!database) {
            co_return QString();
        }
        co_await database->upsertProduct(response.data);
        if (!self) {
            co_return QString();
        }
        // Also answers the new product's own change announcement.
        co_await load();
        co_return QString::fromLatin1(newproduct::addedMessage);
    } catch (const ApiError& error) {
        co_return newproduct::failureMessage(error);
    } catch (const std::exception& error) {
        co_return newproduct::failureText(error.what());
    }
}

void InventoryPageState::setProductForm(NewProductFormState* form) {
    NewProductFormState* previous = std::exchange(m_productForm, form);
    emit productFormChanged();
    if (previous) {
        previous->deleteLater();
    }
}
