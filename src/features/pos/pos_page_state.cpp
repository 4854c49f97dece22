#include "pos_page_state.h"

#include "core/number_text.h"
#include "core/snack_bar.h"
#include "services/fire_and_forget.h"

#include <QUuid>
#include <algorithm>
#include <cmath>
#include <optional>

// Marks a checkout as running for as long as it lives, if the state still exists at its end.
class PosPageState::CheckoutRun {
public:
    explicit CheckoutRun(PosPageState* state) : m_state(state) { state->setCheckingOut(true); }
    ~CheckoutRun() {
        if (m_state) {
            m_state->setCheckingOut(false);
        }
    }
    CheckoutRun(const CheckoutRun&) = delete;
    CheckoutRun& operator=(const CheckoutRun&) = delete;

private:
    QPointer<PosPageState> m_state;
};

PosPageState::PosPageState(QObject* parent) : QObject(parent) {
    connect(&m_products, &QAbstractItemModel::modelReset, this, [this] { m_rowsIndexed = false; });
}

void PosPageState::setDatabase(LocalDatabase* database) {
    if (m_database != database) {
        m_database = database;
        emit servicesChanged();
    }
}

void PosPageState::setSync(SyncService* sync) {
    if (m_sync != sync) {
        m_sync = sync;
        emit servicesChanged();
    }
}

QString PosPageState::unitsText() const {
    return numbertext::wholeNumberText(m_cart.units()) + QStringLiteral(" items");
}

QString PosPageState::totalText() const {
    return numbertext::wholeNumberText(m_total);
}

void PosPageState::start() {
    if (!m_started && m_database) {
        m_started = true;
        fireAndForget(load());
    }
}

QCoro::Task<void> PosPageState::load() {
    if (!m_database) {
        co_return;
    }
    QPointer<PosPageState> self(this);
    const QString allProducts;
    ++m_loadsRunning;
    std::optional<std::vector<ProductRow>> rows;
    try {
        rows = co_await m_database->productRows(allProducts);
    } catch (...) {
        if (self) {
            --m_loadsRunning;
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    --m_loadsRunning;
    m_products.setRows(std::move(*rows));
    // Prices may have moved, and the total follows the listed products.
    cartUpdated();
}

QCoro::Task<void> PosPageState::showStoredRows(const std::vector<cashsale::Line>& lines) {
    QPointer<PosPageState> self(this);
    QStringList ids;
    for (const cashsale::Line& line : lines) {
        ids << line.productId;
    }
    std::vector<ProductRow> rows = co_await m_database->productRowsWithIds(ids);
    if (!self) {
        co_return;
    }
    for (ProductRow& row : rows) {
        const int at = rowOf(row.id);
        if (at >= 0) {
            m_products.replaceRow(at, std::move(row));
        }
    }
}

void PosPageState::areaShown() {
    if (m_started && m_loadsRunning == 0) {
        fireAndForget(load());
    }
}

int PosPageState::rowOf(const QString& productId) const {
    if (!m_rowsIndexed) {
        m_rowById.clear();
        m_rowById.reserve(m_products.count());
        for (int row = 0; row < m_products.count(); ++row) {
            m_rowById.insert(m_products.at(row).id, row);
        }
        m_rowsIndexed = true;
    }
    return m_rowById.value(productId, -1);
}

bool PosPageState::canAdd(const QString& productId) const {
    const int row = rowOf(productId);
    return row >= 0 && !m_checkingOut &&
           takesTaps(m_products.at(row).stockQuantity, m_cart.quantity(productId));
}

bool PosPageState::addToCart(const QString& productId) {
    if (!canAdd(productId)) {
        return false;
    }
    m_cart.addOne(productId);
    cartUpdated();
    return true;
}

std::vector<cashsale::Line> PosPageState::soldLines() const {
    std::vector<std::pair<int, double>> rows;
    for (const Cart::Entry& entry : m_cart.entries()) {
        const int row = rowOf(entry.productId);
        if (row >= 0) {
            rows.emplace_back(row, entry.quantity);
        }
    }
    std::sort(rows.begin(), rows.end());
    std::vector<cashsale::Line> lines;
    for (const auto& [row, quantity] : rows) {
        const ProductRow& product = m_products.at(row);
        lines.push_back({product.id, quantity, product.sellingPrice});
    }
    return lines;
}

void PosPageState::cartUpdated() {
    double total = 0;
    for (const cashsale::Line& line : soldLines()) {
        total += line.quantity * line.unitPrice;
    }
    m_total = total;
    m_cartMap.clear();
    for (const Cart::Entry& entry : m_cart.entries()) {
        m_cartMap.insert(entry.productId, entry.quantity);
    }
    emit cartChanged();
    emit canCheckoutChanged();
}

void PosPageState::setCheckingOut(bool checkingOut) {
    if (m_checkingOut != checkingOut) {
        m_checkingOut = checkingOut;
        emit checkingOutChanged();
        emit canCheckoutChanged();
    }
}

void PosPageState::checkout() {
    fireAndForget(checkoutAsync());
}

QCoro::Task<void> PosPageState::checkoutAsync() {
    // A second press while a sale is being written does nothing: one press, one sale.
    if (m_cart.isEmpty() || m_checkingOut || !m_database) {
        co_return;
    }
    // Only listed products are sold; a cart whose products have all left the list (a pull
    // deactivated them) records no empty sale.
    const std::vector<cashsale::Line> lines = soldLines();
    if (lines.empty()) {
        co_return;
    }
    QPointer<PosPageState> self(this);
    QPointer<SyncService> sync = m_sync;
    const CheckoutRun run(this);
    const QString saleId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    DatabaseBatch sale = cashsale::batch(saleId, lines, std::chrono::system_clock::now());
    co_await m_database->transaction(std::move(sale));
    if (self) {
        m_cart.clear();
        cartUpdated();
        // The sold rows first (a read of a few rows), so the tiles show the lowered stock at
        // once; then the whole list, which with a large catalogue takes much longer.
        co_await showStoredRows(lines);
    }
    if (self) {
        co_await load();
    }
    // The sale is in the outbox: carry it to the server now, without waiting.
    if (sync) {
        fireAndForget(sync->sync());
    }
    if (self) {
        SnackBar::instance()->show(QString::fromLatin1(savedMessage));
    }
}

int PosPageState::columnsFor(double innerWidth) const {
    return std::max(1, int(std::ceil(innerWidth / columnExtent)));
}

double PosPageState::cellWidthFor(double innerWidth) const {
    // Each cell holds a tile and the gap after it; the last gap falls into the right margin.
    return (std::max(innerWidth, 0.0) + tileGap) / columnsFor(innerWidth);
}

QString PosPageState::plainNumber(double value) const {
    return numbertext::plainNumberText(value);
}

QString PosPageState::wholeNumber(double value) const {
    return numbertext::wholeNumberText(value);
}
