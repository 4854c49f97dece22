#include "pos_page_state.h"

#include "change_due.h"
#include "core/number_text.h"
#include "features/product_search.h"
#include "kit/snack_bar.h"
#include "parked_cart_fit.h"
#include "sale_payload.h"
#include "services/fire_and_forget.h"
#include "services/journal/sale_journal.h"
#include "services/shifts/shift_store.h"

#include <QDateTime>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

// Marks a checkout as running for as long as it lives, if the state still exists at its end.
class PosPageState::CheckoutRun {
public:
    explicit CheckoutRun(PosPageState* state) : m_state(state) { state->setCheckingOut(true); }
    ~CheckoutRun() {
        if (m_state) {
            m_state->checkoutEnded();
        }
    }
    CheckoutRun(const CheckoutRun&) = delete;
    CheckoutRun& operator=(const CheckoutRun&) = delete;

private:
    QPointer<PosPageState> m_state;
};

PosPageState::PosPageState(QObject* parent) : AreaServices(parent) {
    connect(this, &AreaServices::servicesChanged, this,
            [this] { m_parked.setDatabase(m_database); });
}

QString PosPageState::unitsText() const {
    return numbertext::wholeNumberText(m_cart.units()) + QStringLiteral(" items");
}

QString PosPageState::totalText() const {
    return numbertext::wholeNumberText(m_total);
}

QString PosPageState::subtotalText() const {
    return numbertext::wholeNumberText(m_figures.subtotal);
}

QString PosPageState::saleDiscountText() const {
    return discounts::text(m_cart.saleDiscount(), m_figures.saleDiscount);
}

double PosPageState::discountLimitPercent() const {
    return m_till && m_till->settings() ? m_till->settings()->discountLimitPercent()
                                        : ReceiptSettings::defaultDiscountLimitPercent;
}

salefigures::Figures PosPageState::figuresWith(const QString& productId,
                                               const Discount& discount) const {
    return figuresOf(soldLines(), productId, &discount);
}

bool PosPageState::applyDiscount(const QString& productId, const Discount& discount) {
    if (m_checkingOut) {
        return false;
    }
    if (productId.isEmpty()) {
        m_cart.setSaleDiscount(discount);
    } else if (!m_cart.setDiscount(productId, discount)) {
        return false;
    }
    cartUpdated();
    return true;
}

salefigures::Figures PosPageState::figuresOf(const std::vector<cashsale::Line>& lines,
                                             const QString& replacingId,
                                             const Discount* replacement) const {
    std::vector<salefigures::LineInput> inputs;
    inputs.reserve(lines.size());
    for (const cashsale::Line& line : lines) {
        Discount discount;
        for (const Cart::Entry& entry : m_cart.entries()) {
            if (entry.productId == line.productId) {
                discount = entry.discount;
                break;
            }
        }
        if (replacement && !replacingId.isEmpty() && line.productId == replacingId) {
            discount = *replacement;
        }
        inputs.push_back({line.quantity, line.unitPrice, discount});
    }
    const Discount& saleDiscount =
        replacement && replacingId.isEmpty() ? *replacement : m_cart.saleDiscount();
    return salefigures::of(inputs, saleDiscount);
}

tenders::Settlement PosPageState::cashSettlement() const {
    const changedue::Due due = changeDue();
    const double cash = !due.text.isEmpty() && !due.missing ? due.received : m_total;
    return tenders::settle(m_total, {{QString::fromLatin1(tenders::cash), cash, {}}});
}

void PosPageState::start() {
    if (!m_started && m_database) {
        m_started = true;
        QPointer<LocalDatabase> database = m_database;
        followCatalogue();
        // The sales journal keeps to its bound from the start of each session.
        fireAndForget(salejournal::prune(database, std::chrono::system_clock::now()));
    }
}

ProductCatalogue* PosPageState::followCatalogue() {
    // Stock and products that change anywhere (a pull, an adjustment) show on the tiles.
    return AreaServices::followCatalogue(&PosPageState::showCatalogue);
}

QCoro::Task<void> PosPageState::load() {
    if (!m_database) {
        return []() -> QCoro::Task<void> {
            co_return;
        }();
    }
    return followCatalogue()->readNow();
}

void PosPageState::showCatalogue() {
    const ProductCatalogue* products = catalogue();
    m_products.show(products->rows(), std::nullopt, products->replacedPlaces());
    // Prices may have moved, and the total follows the listed products.
    cartUpdated();
    // The search stays: its matches are found again too (a checkout's reload keeps it).
    findMatches();
}

void PosPageState::setSearchText(const QString& text) {
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    m_addSoleMatchWhenRead = false;
    emit searchTextChanged();
    findMatches();
}

void PosPageState::findMatches() {
    const QString search = m_searchText.trimmed();
    if (search.isEmpty() || !m_database) {
        m_matchesFor.clear();
        showMatches(false);
        // Matches not shown keep no list alive (even none of its rows would hold the whole list).
        m_matches.setRows({});
        return;
    }
    const ProductCatalogue* products = catalogue();
    if (!products->isRead()) {
        return; // found once the first read is in
    }
    const QString pattern = productsearch::patternFor(search);
    const ProductCatalogue::Rows& rows = products->rows();
    std::vector<int> places;
    for (size_t place = 0; place < rows->size(); ++place) {
        if (productsearch::matches((*rows)[place], pattern)) {
            places.push_back(int(place));
        }
    }
    m_matches.show(rows, std::move(places), products->replacedPlaces());
    m_matchesFor = search;
    showMatches(true);
    if (m_addSoleMatchWhenRead) {
        m_addSoleMatchWhenRead = false;
        addSoleMatch();
    }
}

void PosPageState::showMatches(bool show) {
    if (m_showMatches != show) {
        m_showMatches = show;
        emit tilesChanged();
    }
}

void PosPageState::acceptSearch() {
    const QString search = m_searchText.trimmed();
    if (search.isEmpty()) {
        return;
    }
    if (m_matchesFor == search) {
        addSoleMatch();
    } else {
        m_addSoleMatchWhenRead = true;
    }
}

void PosPageState::addSoleMatch() {
    if (m_matches.count() == 1) {
        addPicked(m_matches.at(0).id, m_matches.at(0).name);
    }
}

void PosPageState::addPicked(const QString& productId, const QString& name) {
    if (m_checkingOut) {
        // The cart is emptied once the sale is written: the unit waits for the next one.
        m_pickedDuringCheckout.emplace_back(productId, name);
    } else if (!addToCart(productId)) {
        sayNoMoreStock({name});
    }
}

void PosPageState::sayNoMoreStock(const QStringList& names) {
    SnackBar::instance()->show(QString::fromLatin1(noMoreStockMessage) +
                               names.join(QStringLiteral(", ")));
}

void PosPageState::checkoutEnded() {
    setCheckingOut(false);
    const auto picked = std::exchange(m_pickedDuringCheckout, {});
    QStringList refused;
    for (const auto& [productId, name] : picked) {
        if (!addToCart(productId) && !refused.contains(name)) {
            refused << name;
        }
    }
    if (!refused.isEmpty()) {
        sayNoMoreStock(refused);
    }
}

void PosPageState::scan(const QString& code) {
    fireAndForget(scanAsync(code));
}

QCoro::Task<void> PosPageState::scanAsync(const QString& code) {
    const QString scanned = code;
    if (!m_database) {
        co_return;
    }
    QPointer<PosPageState> self(this);
    const std::optional<ProductRow> product = co_await m_database->productWithCode(scanned);
    if (!self) {
        co_return;
    }
    if (!product) {
        SnackBar::instance()->show(QString::fromLatin1(unknownCodeMessage) + scanned);
        co_return;
    }
    if (rowOf(product->id) < 0) {
        // Stored since the list was last read (a synchronisation brought it in): read the list
        // first, so the unit is counted and priced like a tapped one.
        co_await load();
        if (!self) {
            co_return;
        }
    }
    addPicked(product->id, product->name);
}

bool PosPageState::lower(const QString& productId) {
    if (m_checkingOut || !m_cart.removeOne(productId)) {
        return false;
    }
    cartUpdated();
    return true;
}

bool PosPageState::remove(const QString& productId) {
    if (m_checkingOut || !m_cart.remove(productId)) {
        return false;
    }
    cartUpdated();
    return true;
}

void PosPageState::setCashReceived(const QString& text) {
    if (text != m_cashReceived) {
        m_cashReceived = text;
        emit cashReceivedChanged();
        emit changeChanged();
    }
}

changedue::Due PosPageState::changeDue() const {
    return m_cart.isEmpty() ? changedue::Due{} : changedue::of(m_cashReceived, m_total);
}

QCoro::Task<void> PosPageState::showStoredRows(const std::vector<cashsale::Line>& lines) {
    QStringList ids;
    for (const cashsale::Line& line : lines) {
        ids << line.productId;
    }
    co_await catalogue()->readBack(ids);
}

int PosPageState::rowOf(const QString& productId) const {
    // The grid shows the catalogue's latest rows whole (showCatalogue), so the catalogue's places
    // are the grid's rows; checked, for the moments before the area has shown them.
    const int row = m_catalogue ? m_catalogue->indexOfId(productId) : -1;
    return row >= 0 && row < m_products.count() && m_products.at(row).id == productId ? row : -1;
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
    m_figures = figuresOf(soldLines());
    m_total = m_figures.total;
    m_cartMap.clear();
    std::vector<CartLineModel::Line> lines;
    lines.reserve(m_cart.entries().size());
    for (const Cart::Entry& entry : m_cart.entries()) {
        m_cartMap.insert(entry.productId, entry.quantity);
        lines.push_back(cartLine(entry));
    }
    const int linesBefore = m_cartLines.count();
    m_cartLines.setLines(std::move(lines));
    // The cash received belongs to this cart: an emptied cart (a checkout, the last line
    // removed) starts without it.
    if (m_cart.isEmpty() && !m_cashReceived.isEmpty()) {
        m_cashReceived.clear();
        emit cashReceivedChanged();
    }
    if (m_cart.isEmpty()) {
        m_discounts.cartCleared();
    }
    emit cartChanged();
    emit canCheckoutChanged();
    emit changeChanged();
    // A product is added alone and its line comes last.
    if (m_cartLines.count() == linesBefore + 1) {
        emit cartLineAdded(linesBefore);
    }
}

CartLineModel::Line PosPageState::cartLine(const Cart::Entry& entry) const {
    // Priced like the total: from the listed product; one that left the list counts nothing.
    const int row = rowOf(entry.productId);
    const ProductRow* product = row >= 0 ? &m_products.at(row) : nullptr;
    const double gross = product ? entry.quantity * product->sellingPrice : 0;
    const discounts::Applied off = discounts::apply(entry.discount, gross);
    return {entry.productId,
            product ? product->name : QString::fromLatin1(unlistedName),
            numbertext::wholeNumberText(entry.quantity),
            numbertext::wholeNumberText(gross - off.amount),
            !product                ? QString()
            : off.refusal.isEmpty() ? discounts::text(entry.discount, off.amount)
                                    : QStringLiteral("larger than the line, not given"),
            product != nullptr && takesTaps(product->stockQuantity, entry.quantity)};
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
    co_await completeSaleAsync(cashSettlement());
}

QCoro::Task<void> PosPageState::completeSaleAsync(tenders::Settlement paid) {
    // A second press while a sale is being written does nothing: one press, one sale.
    if (m_cart.isEmpty() || m_checkingOut || !m_database || !paid.complete) {
        co_return;
    }
    // Only listed products are sold; a cart whose products have all left the list (a pull
    // deactivated them) records no empty sale.
    const std::vector<cashsale::Line> lines = soldLines();
    if (lines.empty()) {
        co_return;
    }
    const salefigures::Figures figures = figuresOf(lines);
    if (!figures.refusal.isEmpty()) {
        // A price lowered since the discount was given: the cashier gives it again.
        SnackBar::instance()->show(QStringLiteral("Not sold: ") + figures.refusal);
        co_return;
    }
    QPointer<PosPageState> self(this);
    QPointer<SyncService> sync = m_sync;
    // The database outlives the area: the sale is written even if the area goes meanwhile, and
    // so is its receipt printed.
    QPointer<LocalDatabase> database = m_database;
    QPointer<TillPrinter> till = m_till;
    QPointer<ApiClient> api = m_api;
    // What was sold and who gave its discounts, read before the first wait: from then on the
    // area may be gone.
    receipts::SaleReceipt receipt = receiptFor(lines, figures, paid);
    const QString discountGivenBy = m_discounts.givenBy();
    const std::optional<QString> discountApprovedBy = m_discounts.approvedBy();
    const CheckoutRun run(this);
    // A shop that works in shifts sells only while one is open on this till; the cart stays.
    const bool allowed = co_await shifts::sellingAllowed(*database);
    if (!allowed || !database) {
        if (!allowed && self) {
            SnackBar::instance()->show(QString::fromLatin1(openShiftMessage));
        }
        co_return;
    }
    const QString saleId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto createdAt = std::chrono::system_clock::now();
    salepayload::Sale record;
    record.saleId = saleId;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        record.lines.push_back(
            {lines[i].productId, lines[i].quantity, lines[i].unitPrice, figures.lines[i].discount});
    }
    record.discount = figures.saleDiscount;
    record.settlement = paid;
    record.discountGivenBy = discountGivenBy;
    record.discountApprovedBy = discountApprovedBy;
    record.createdAt = createdAt;
    receipt.time = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(createdAt.time_since_epoch())
            .count());
    QString cashier;
    if (api) {
        cashier = co_await api->signedInUserName();
    }
    const QString receiptNumber = co_await database->reserveReceiptNumber();
    if (!database) {
        co_return;
    }
    record.receiptNumber = receiptNumber;
    DatabaseBatch sale = salepayload::batch(record);
    sale.recordInJournal(
        salejournal::saleEntry(sale.lastQueuedPayload(), cashier, productNames(receipt, lines)));
    co_await database->transaction(std::move(sale));
    // The sale is on disk: only now may a receipt say it happened. The printer works on its own
    // time; nothing here waits for it.
    receipt.receiptNumber = receiptNumber;
    if (till) {
        till->saleCommitted(receipt, true);
    }
    if (self) {
        setResumeNotice({});
        m_lastReceiptNumber = receiptNumber;
        emit lastReceiptNumberChanged();
        m_cart.clear();
        cartUpdated();
        showSavedMessage(till);
        // The sold rows first (a read of a few rows), so the tiles show the lowered stock at
        // once; then the whole list, which with a large catalogue takes much longer. That read
        // also answers the sale's own change announcement.
        co_await showStoredRows(lines);
    }
    if (self) {
        co_await load();
    }
    // The sale is in the outbox: carry it to the server now, without waiting.
    if (sync) {
        fireAndForget(sync->sync());
    }
}

void PosPageState::park(const QString& name) {
    fireAndForget(parkAsync(name));
}

QCoro::Task<void> PosPageState::parkAsync(const QString& name) {
    if (!canPark() || !m_database) {
        co_return;
    }
    const QString typed = name.trimmed();
    const parkedcart::Cart parked = cartToPark();
    QPointer<PosPageState> self(this);
    QPointer<ApiClient> api = m_api;
    // The cart is being written away: taps wait for the next cart, as during a checkout.
    const CheckoutRun run(this);
    QString userName;
    if (api) {
        userName = co_await api->signedInUserName();
    }
    if (!self) {
        co_return;
    }
    const QString shownName = typed.isEmpty() ? m_parked.defaultNameNow() : typed;
    co_await m_parked.park(shownName, parked, userName);
    if (!self) {
        co_return;
    }
    m_cart.clear();
    cartUpdated();
    setResumeNotice({});
    SnackBar::instance()->show(QString::fromLatin1(parkedMessage) + shownName);
}

namespace {

std::optional<parkedcart::Discount> parkedDiscount(const Discount& discount) {
    if (discount.isNone()) {
        return std::nullopt;
    }
    return parkedcart::Discount{discount.kind == Discount::Kind::Percent ? QStringLiteral("percent")
                                                                         : QStringLiteral("amount"),
                                discount.value};
}

Discount counterDiscount(const std::optional<parkedcart::Discount>& parked) {
    if (!parked) {
        return {};
    }
    return {parked->kind == QLatin1String("percent") ? Discount::Kind::Percent
                                                     : Discount::Kind::Amount,
            parked->value};
}

} // namespace

parkedcart::Cart PosPageState::cartToPark() const {
    parkedcart::Cart parked;
    for (const Cart::Entry& entry : m_cart.entries()) {
        const int row = rowOf(entry.productId);
        parked.lines.push_back({entry.productId, row >= 0 ? m_products.at(row).name : QString(),
                                entry.quantity, parkedDiscount(entry.discount)});
    }
    parked.discount = parkedDiscount(m_cart.saleDiscount());
    const bool discounted =
        parked.discount || std::any_of(parked.lines.begin(), parked.lines.end(),
                                       [](const parkedcart::Line& line) { return line.discount; });
    if (discounted) {
        parked.discountGivenBy = m_discounts.givenBy();
        parked.discountApprovedBy = m_discounts.approvedBy();
        parked.approvedPercent = m_discounts.approvedPercent();
    }
    return parked;
}

void PosPageState::resume(const QString& id) {
    fireAndForget(resumeAsync(id));
}

QCoro::Task<void> PosPageState::resumeAsync(const QString& id) {
    const QString parkedId = id;
    if (!m_database || m_resuming || m_checkingOut) {
        co_return;
    }
    if (!m_cart.isEmpty()) {
        SnackBar::instance()->show(QString::fromLatin1(cartInUseMessage));
        co_return;
    }
    QPointer<PosPageState> self(this);
    m_resuming = true;
    std::optional<TakenCart> parked;
    try {
        parked = co_await m_parked.take(parkedId);
        // Checked against the products as they are now, not as the grid last showed them.
        if (self && parked) {
            co_await load();
        }
    } catch (...) {
        if (self) {
            m_resuming = false;
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    m_resuming = false;
    if (!parked) {
        co_return;
    }
    const parkedcart::Fitted fitted = parkedcart::fitToStock(
        parked->cart, [this](const QString& productId) -> std::optional<double> {
            const int row = rowOf(productId);
            return row >= 0 ? std::optional<double>(m_products.at(row).stockQuantity)
                            : std::nullopt;
        });
    for (const auto& [productId, units] : fitted.units) {
        // The stock rule once more: units tapped meanwhile count against the same stock.
        for (double unit = 0; unit < units && canAdd(productId); ++unit) {
            m_cart.addOne(productId);
        }
    }
    // The discounts come back with the lines that did, and with them who gave and approved them.
    // A line's amount off larger than what came back is refused at checkout, to be given again.
    for (const parkedcart::Line& line : parked->cart.lines) {
        m_cart.setDiscount(line.productId, counterDiscount(line.discount));
    }
    if (!m_cart.isEmpty()) {
        m_cart.setSaleDiscount(counterDiscount(parked->cart.discount));
        m_discounts.restore(parked->cart.discountGivenBy, parked->cart.discountApprovedBy,
                            parked->cart.approvedPercent);
    }
    cartUpdated();
    const QString notice = parkedcart::noticeFor(fitted);
    setResumeNotice(notice);
    SnackBar::instance()->show(notice.isEmpty() ? QString::fromLatin1(resumedMessage) + parked->name
                                                : notice);
}

void PosPageState::setResumeNotice(const QString& notice) {
    if (m_resumeNotice != notice) {
        m_resumeNotice = notice;
        emit resumeNoticeChanged();
    }
}

void PosPageState::showSavedMessage(TillPrinter* till) {
    const QString saved = QString::fromLatin1(savedMessage);
    if (till && till->settings() && till->settings()->hasPrinter()) {
        QPointer<TillPrinter> printer = till;
        SnackBar::instance()->show(saved, QString::fromLatin1(reprintAction), [printer] {
            if (printer) {
                printer->printLastReceipt();
            }
        });
    } else {
        SnackBar::instance()->show(saved);
    }
}

void PosPageState::setTill(TillPrinter* till) {
    if (m_till != till) {
        m_till = till;
        emit tillChanged();
    }
}

QHash<QString, QString> PosPageState::productNames(const receipts::SaleReceipt& receipt,
                                                   const std::vector<cashsale::Line>& lines) {
    QHash<QString, QString> names;
    for (std::size_t i = 0; i < lines.size() && i < receipt.lines.size(); ++i) {
        names.insert(lines[i].productId, receipt.lines[i].name);
    }
    return names;
}

receipts::SaleReceipt PosPageState::receiptFor(const std::vector<cashsale::Line>& lines,
                                               const salefigures::Figures& figures,
                                               const tenders::Settlement& paid) const {
    receipts::SaleReceipt receipt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const cashsale::Line& line = lines[i];
        const int row = rowOf(line.productId);
        const QString name = row >= 0 ? m_products.at(row).name : QString::fromLatin1(unlistedName);
        receipt.lines.push_back({name, line.quantity, line.unitPrice,
                                 line.quantity * line.unitPrice, figures.lines[i].discount});
    }
    receipt.saleDiscount = figures.saleDiscount;
    receipt.total = figures.total;
    receipt.paymentMethod = tenders::methodName(paid.paymentMethod());
    // Several tenders, or one with a reference (a card slip's, a transfer's code), are listed.
    if (paid.payments.size() > 1 || !paid.payments.front().reference.isEmpty()) {
        for (const tenders::Payment& payment : paid.payments) {
            receipt.payments.push_back(
                {tenders::methodName(payment.method), payment.amount, payment.reference});
        }
    }
    const bool cashTender =
        std::any_of(paid.payments.begin(), paid.payments.end(), [](const tenders::Payment& p) {
            return p.method == QLatin1String(tenders::cash);
        });
    if (paid.payments.size() > 1 || !cashTender) {
        // Card and mobile money: the cash received and change only when cash was handed over.
        if (cashTender) {
            receipt.cashReceived = paid.cashReceived;
            receipt.change = paid.change;
        }
        return receipt;
    }
    // Cash alone: cash and change as the bar or the step showed them, only when typed.
    const changedue::Due due = changeDue();
    if (!due.text.isEmpty() && !due.missing &&
        numbertext::roundHalfAwayFromZero(due.received) == paid.cashReceived) {
        receipt.cashReceived = due.received;
        receipt.change = due.amount;
    } else if (paid.change > 0 || paid.cashReceived != paid.payments.front().amount) {
        receipt.cashReceived = paid.cashReceived;
        receipt.change = paid.change;
    }
    return receipt;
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
