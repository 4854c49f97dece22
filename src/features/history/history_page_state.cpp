/*
 * Searches the till's journal, opens one of its entries and takes items of a sale back. The calls
 * from QML start coroutines through `fireAndForget`, and these check a QPointer to the object
 * after waiting, since the page can be gone by then. The opened entry, what earlier returns took
 * of it, the quantities now chosen and the refund they give are shared state: selecting replaces
 * them together, changing a quantity recomputes the refund, and confirming uses it up. The two
 * list models are refilled from that state and hold nothing of their own.
 */
#include "history_page_state.h"

#include "core/number_text.h"
#include "features/printer/receipt_image.h"
#include "journal_receipt.h"
#include "kit/snack_bar.h"
#include "return_recorder.h"
#include "services/fire_and_forget.h"

#include <QSet>
#include <QUrlQuery>
#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

// A stamp that does not parse is shown as it came. The year-first, fixed-width format makes text
// order the same as time order, which the sort in `addOtherTills` relies on.
QString localTimeText(const QString& utcStamp) {
    const QDateTime time = QDateTime::fromString(utcStamp, Qt::ISODateWithMs);
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                          : utcStamp;
}

// The time has to stay first: rows are sorted by this text.
QString detailText(const QString& utcStamp, const QString& cashier) {
    const QString time = localTimeText(utcStamp);
    return cashier.isEmpty() ? time : time + QStringLiteral(" · ") + cashier;
}

QString syncText(const salejournal::Summary& summary) {
    switch (summary.syncState) {
    case salejournal::SyncState::Waiting:
        return QString::fromLatin1(HistoryPageState::waitingText);
    case salejournal::SyncState::Refused:
        return QStringLiteral("Refused: ") + summary.syncError;
    // A synced entry needs no note, so it gets the empty text.
    case salejournal::SyncState::Synced:
        break;
    }
    return {};
}

// A missing key, a value that is not a string, or an `object` that is no JSON object at all gives
// an empty text; `get<std::string>` on another type would throw.
QString textAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

} // namespace

// The gadget type given here fixes each model's roles, and `setRows` asserts that the rows passed
// later are of the same type.
HistoryPageState::HistoryPageState(QObject* parent)
    : AreaServices(parent), m_sales(SaleHistoryRow::staticMetaObject),
      m_lines(SaleHistoryLine::staticMetaObject) {}

void HistoryPageState::setTill(TillPrinter* till) {
    if (m_till != till) {
        m_till = till;
        emit tillChanged();
    }
}

QString HistoryPageState::selectedTitle() const {
    if (!m_selected) {
        return {};
    }
    return (selectedIsSale() ? QStringLiteral("Sale ") : QStringLiteral("Return ")) +
           m_selected->receiptNumber;
}

QString HistoryPageState::selectedDetail() const {
    if (!m_selected) {
        return {};
    }
    return detailText(QString::fromStdString(m_selected->createdAt), m_selected->cashier) +
           QStringLiteral(" · ") + numbertext::moneyText(m_selected->total);
}

bool HistoryPageState::selectedIsSale() const {
    return m_selected && m_selected->kind == QLatin1String(salejournal::saleKind);
}

// Worked out from the quantities left, so a sale of 3 with all 3 taken back earlier gives false.
// The test for a sale comes first because it also guarantees that `m_selected` holds a value.
bool HistoryPageState::canReturn() const {
    if (!selectedIsSale()) {
        return false;
    }
    const auto left = salereturn::quantitiesLeft(salereturn::saleOf(*m_selected), m_returned);
    return std::any_of(left.begin(), left.end(), [](double quantity) { return quantity > 0; });
}

void HistoryPageState::search() {
    fireAndForget(searchAsync());
}

QCoro::Task<void> HistoryPageState::searchAsync() {
    if (!m_database) {
        co_return;
    }
    QPointer<HistoryPageState> self(this);
    salejournal::Query query;
    query.receipt = m_receiptSearch;
    query.product = m_productSearch;
    // An empty text parses to an invalid QDate, which stands for an open side of the range.
    query.from = QDate::fromString(m_fromDate, Qt::ISODate);
    query.to = QDate::fromString(m_toDate, Qt::ISODate);
    m_loading = true;
    emit loadingChanged();
    const std::vector<salejournal::Summary> found =
        co_await salejournal::search(*m_database, query);
    if (!self) {
        co_return;
    }
    QList<SaleHistoryRow> rows;
    for (const salejournal::Summary& summary : found) {
        // The values follow the field order of SaleHistoryRow; the last one is `local`, true for
        // everything read from the journal.
        rows.append({summary.id, summary.receiptNumber,
                     detailText(summary.createdAt, summary.cashier),
                     numbertext::moneyText(summary.total), syncText(summary),
                     summary.kind == QLatin1String(salejournal::returnKind), true});
    }
    // The journal's rows are shown before the server is asked, so the list does not wait for the
    // network.
    m_sales.setRows(rows);
    // Sales of other tills are only listed by the server, and only by receipt and date.
    if (m_api && m_productSearch.trimmed().isEmpty()) {
        co_await addOtherTills(rows);
    }
    // Checked again because the object can also go away while `addOtherTills` waits. A failed
    // request is caught there, so loading still ends here.
    if (self) {
        m_loading = false;
        emit loadingChanged();
    }
}

// Adds the server's sales to the journal's rows and shows both as one list. The request carries an
// empty query, so the receipt and date filters are applied here to whatever comes back.
QCoro::Task<void> HistoryPageState::addOtherTills(const QList<SaleHistoryRow>& localRows) {
    QList<SaleHistoryRow> rows = localRows; // read before the first suspension
    QPointer<HistoryPageState> self(this);
    Json listed;
    try {
        listed = (co_await m_api->client().get(QStringLiteral("/sales"), QUrlQuery())).data;
    } catch (...) {
        co_return; // offline or refused: this till's own journal is the whole list
    }
    // Without a usable list the model keeps the local rows that `searchAsync` has already set.
    if (!self || !listed.is_array()) {
        co_return;
    }
    // A sale the journal already gave is skipped by its id, so it is listed once and keeps the
    // local row, which can be opened.
    QSet<QString> known;
    for (const SaleHistoryRow& row : rows) {
        known.insert(row.saleId);
    }
    const QDate from = QDate::fromString(m_fromDate, Qt::ISODate);
    const QDate to = QDate::fromString(m_toDate, Qt::ISODate);
    for (const Json& sale : listed) {
        const QString id = textAt(sale, "external_id");
        const QString number = textAt(sale, "receipt_number");
        const QString created = textAt(sale, "created_at");
        // The day is taken in local time because the search dates are local: in a UTC+3 zone,
        // 22:30 UTC belongs to the next day.
        const QDate day = QDateTime::fromString(created, Qt::ISODateWithMs).toLocalTime().date();
        // An empty receipt search matches every number, and both end dates are included. An
        // element that is no object has only given empty texts so far and is dropped here.
        if (!sale.is_object() || known.contains(id) ||
            !number.contains(m_receiptSearch.trimmed(), Qt::CaseInsensitive) ||
            (from.isValid() && day < from) || (to.isValid() && day > to)) {
            continue;
        }
        // A total that is missing or not a number is shown as 0 instead of throwing.
        const auto total = sale.find("total");
        rows.append({id, number, detailText(created, textAt(sale, "cashier_name")),
                     numbertext::moneyText(
                         total != sale.end() && total->is_number() ? total->get<double>() : 0.0),
                     QString::fromLatin1(otherTillText),
                     textAt(sale, "kind") == QLatin1String("return"), false});
    }
    // For rows of the same minute the comparison goes on into the cashier's name; fully equal
    // texts keep their order, local rows before those of other tills.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SaleHistoryRow& a, const SaleHistoryRow& b) {
                         return a.detail > b.detail; // local time first in each: newest first
                     });
    m_sales.setRows(rows);
}

void HistoryPageState::select(const QString& id) {
    fireAndForget(selectAsync(id));
}

// The state changes only after both journal reads are done, so an id the journal does not hold
// leaves the current selection as it was.
QCoro::Task<void> HistoryPageState::selectAsync(const QString& id) {
    const QString wanted = id; // read before the first suspension
    if (!m_database) {
        co_return;
    }
    QPointer<HistoryPageState> self(this);
    std::optional<salejournal::Entry> entry = co_await salejournal::entry(*m_database, wanted);
    if (!self || !m_database || !entry) {
        co_return;
    }
    QHash<QString, double> returned;
    // Only a sale can have returns against it; for a return the map stays empty.
    if (entry->kind == QLatin1String(salejournal::saleKind)) {
        returned = co_await salejournal::returnedQuantities(*m_database, wanted);
        if (!self) {
            co_return;
        }
    }
    m_selected = std::move(entry);
    m_returned = std::move(returned);
    m_returning = false;
    // One quantity per line, in line order: `setReturnQuantity` and `showLines` use the same index
    // for both. Any return begun on the previous selection is dropped here.
    m_quantities.assign(m_selected->lines.size(), 0.0);
    m_refund.reset();
    // Has to follow the assignments above, since the lines are built from them.
    showLines();
    drawReceipt();
    // Both signals are needed: `canReturn` is announced by the first, `returning` and
    // `canConfirmReturn` by the second.
    emit selectionChanged();
    emit returnChanged();
}

// `m_returned` and `m_quantities` keep their old values; they count only while an entry is
// selected, and the next selection replaces them.
void HistoryPageState::closeSelection() {
    m_selected.reset();
    m_returning = false;
    m_refund.reset();
    m_lines.setRows(QList<SaleHistoryLine>());
    emit selectionChanged();
    emit returnChanged();
}

void HistoryPageState::showLines() {
    QList<SaleHistoryLine> lines;
    if (m_selected) {
        const bool isSale = selectedIsSale();
        // The lines of a return get 0 left, so none of them is offered for taking back.
        const std::vector<double> left =
            isSale ? salereturn::quantitiesLeft(salereturn::saleOf(*m_selected), m_returned)
                   : std::vector<double>(m_selected->lines.size(), 0.0);
        for (std::size_t i = 0; i < m_selected->lines.size(); ++i) {
            const salejournal::Line& line = m_selected->lines[i];
            // A return's line carries its refunded amount in `discount`, shown as negative. A
            // sale's line of 2 x 1,000 with a discount of 300 shows 1,700; a return's line with
            // 850 there shows -850.
            const double amount =
                isSale ? line.quantity * line.unitPrice - line.discount : -line.discount;
            lines.append({int(i), line.name,
                          numbertext::wholeNumberText(line.quantity) + QStringLiteral(" x ") +
                              numbertext::moneyText(line.unitPrice),
                          numbertext::moneyText(amount), left[i],
                          i < m_quantities.size() ? m_quantities[i] : 0.0});
        }
    }
    m_lines.setRows(lines);
}

// Without a till or its settings the preview uses a default profile and no shop lines. `receiptOf`
// leaves the shop's name, address and footer out, so they are filled in here.
void HistoryPageState::drawReceipt() {
    if (!m_selected) {
        return;
    }
    receipts::SaleReceipt receipt = journalreceipt::receiptOf(*m_selected);
    ReceiptSettings* settings = m_till ? m_till->settings() : nullptr;
    const PrinterProfile profile = settings ? settings->profile() : PrinterProfile{};
    if (settings) {
        receipt.shopName = settings->shopName();
        receipt.addressLines = settings->shopAddressLines();
        receipt.footerLines = settings->footerLines();
    }
    m_receipt.set(receiptImage(receipts::saleDocument(receipt, profile), profile), profile.columns);
}

void HistoryPageState::reprint() {
    if (m_selected && m_till) {
        fireAndForget(m_till->print(journalreceipt::receiptOf(*m_selected), false, false));
    }
}

// `canReturn` being true means a sale is selected, so `m_selected` can be read below. All
// quantities start at 0, which gives no refund, so confirming stays off until something is chosen.
void HistoryPageState::startReturn() {
    if (!canReturn()) {
        return;
    }
    m_returning = true;
    m_quantities.assign(m_selected->lines.size(), 0.0);
    m_reason.clear();
    m_refundToOriginal = true;
    updateRefund();
}

// `m_returning` is cleared before `updateRefund`, which then leaves the refund empty. With nothing
// selected the quantities become an empty list.
void HistoryPageState::cancelReturn() {
    m_returning = false;
    m_quantities.assign(m_selected ? m_selected->lines.size() : 0, 0.0);
    updateRefund();
}

void HistoryPageState::setReturnQuantity(int line, double quantity) {
    if (!selectedIsSale() || line < 0 || std::size_t(line) >= m_quantities.size()) {
        return;
    }
    const auto left = salereturn::quantitiesLeft(salereturn::saleOf(*m_selected), m_returned);
    // With 5 sold and 2 taken back earlier, asking for 4 gives 3. `left` has one value per line
    // like `m_quantities`, so the index check above covers both.
    m_quantities[line] = std::clamp(quantity, 0.0, left[line]);
    updateRefund();
}

// Changes only which tenders are paid, not the amount, so the refund is not recomputed;
// `refundText` works out the tenders each time it is read.
void HistoryPageState::setRefundToOriginal(bool original) {
    if (m_refundToOriginal != original) {
        m_refundToOriginal = original;
        emit returnChanged();
    }
}

// The one place that sets `m_refund`. It is emptied first, so a refund is present only for the
// quantities as they now stand.
void HistoryPageState::updateRefund() {
    m_refund.reset();
    if (m_returning && selectedIsSale()) {
        m_refund = salereturn::refundFor(salereturn::saleOf(*m_selected), m_returned, m_quantities);
    }
    showLines();
    emit returnChanged();
}

QString HistoryPageState::refundText() const {
    if (!m_refund || !m_selected) {
        return QStringLiteral("Choose what comes back");
    }
    // A refund of 1,500 on a sale paid 2,000 in cash and 1,000 by card reads "Refund 1,500: Cash
    // 1,000, Card 500".
    QStringList parts;
    for (const salereturn::Tender& tender : salereturn::refundTenders(
             salereturn::saleOf(*m_selected), m_refund->total, m_refundToOriginal)) {
        parts << journalreceipt::tenderName(tender.method) + QStringLiteral(" ") +
                     numbertext::moneyText(tender.amount);
    }
    return QStringLiteral("Refund ") + numbertext::moneyText(m_refund->total) +
           QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

// The cashier is left out here; `confirmReturnAsync` fills it in once the name is known.
salereturn::ReturnOrder HistoryPageState::returnOrder() const {
    salereturn::ReturnOrder order;
    order.saleId = m_selected ? m_selected->id : QString();
    order.quantities = m_quantities;
    order.reason = m_reason;
    order.toOriginalTenders = m_refundToOriginal;
    return order;
}

void HistoryPageState::confirmReturn() {
    fireAndForget(confirmReturnAsync());
}

QCoro::Task<void> HistoryPageState::confirmReturnAsync() {
    if (!m_refund || !m_selected || !m_database) {
        co_return;
    }
    QPointer<HistoryPageState> self(this);
    // Local copies of the services let the return be stored, printed and synced even if the page
    // is closed during a wait.
    QPointer<LocalDatabase> database = m_database;
    QPointer<SyncService> sync = m_sync;
    QPointer<TillPrinter> till = m_till;
    salereturn::ReturnOrder order = returnOrder();
    m_refund.reset(); // one press, one return
    emit returnChanged();
    if (m_api) {
        order.cashier = co_await m_api->signedInUserName();
    }
    const std::optional<salereturn::Recorded> recorded =
        co_await salereturn::recordReturn(database, order, std::chrono::system_clock::now());
    if (!recorded || !database) {
        co_return;
    }
    // The entry is read back from the journal, so this receipt is built by the same path as a
    // later reprint.
    const std::optional<salejournal::Entry> entry =
        co_await salejournal::entry(*database, recorded->returnId);
    if (entry && till) {
        // A refund split over several tenders counts as cash as soon as one of them is cash.
        const bool cash = std::any_of(
            recorded->tenders.begin(), recorded->tenders.end(),
            [](const salereturn::Tender& t) { return t.method == QLatin1String("cash"); });
        till->saleCommitted(journalreceipt::receiptOf(*entry), cash);
    }
    SnackBar::instance()->show(QString::fromLatin1(returnSavedMessage));
    if (sync) {
        // Started without waiting, so refreshing the page does not depend on the network.
        fireAndForget(sync->sync());
    }
    if (self) {
        // Selecting the sale again reloads what has been returned, which lowers the quantities
        // left and ends the return mode; the search after it brings the new return into the list.
        co_await selectAsync(order.saleId);
    }
    if (self) {
        co_await searchAsync();
    }
}
