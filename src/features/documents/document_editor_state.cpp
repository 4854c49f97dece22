/*
 * Holds the fields of a new document while the user types and turns them into one create request.
 * Amounts stay as typed text and become numbers only when a total or the request body needs them,
 * so half-typed input is not altered. Edits to lines, discount and tax are announced through
 * totalsChanged. saveAsync() checks isComplete(), posts body() and, on success, ends in finish(),
 * as cancel() does; finish() delivers a result only once. The product filter picks positions from
 * a shared list, and addProduct() turns a picked row into a document line.
 */
#include "document_editor_state.h"

#include "core/number_text.h"
#include "document_json.h"
#include "kit/snack_bar.h"
#include "services/fire_and_forget.h"

#include <algorithm>

using numbertext::moneyText;

namespace {
// A typed amount: not a number counts as 0.
double amountOf(const QString& text) {
    return numbertext::readDecimal(text).value_or(0);
}

// The flag is set but not cleared here, so one flag can collect the outcome of several calls.
void setText(QString& field, const QString& text, bool& changed) {
    if (field != text) {
        field = text;
        changed = true;
    }
}
} // namespace

const QDate DocumentEditorPageState::earliestDate(2020, 1, 1);
const QDate DocumentEditorPageState::latestDate(2100, 1, 1);

// Wraps the products in a shared constant list and leaves all the set-up to the constructor below.
DocumentEditorPageState::DocumentEditorPageState(ApiClient* api, std::vector<Json> types,
                                                 std::vector<ProductRow> products, QObject* parent)
    : DocumentEditorPageState(api, std::move(types),
                              std::make_shared<const std::vector<ProductRow>>(std::move(products)),
                              parent) {}

DocumentEditorPageState::DocumentEditorPageState(ApiClient* api, std::vector<Json> types,
                                                 ProductListModel::SharedRows products,
                                                 QObject* parent)
    : QObject(parent), m_api(api), m_types(std::move(types)), m_allProducts(std::move(products)),
      m_issueDate(QDate::currentDate()) {
    // The first type is preselected; without types there is nothing to select and
    // selectedTypeIndex() returns -1.
    if (!m_types.empty()) {
        m_selectedType = documentjson::text(m_types.front(), "value");
    }
    m_productModel.show(m_allProducts);
    // The editor opens with one line of quantity 1 and price 0, which does not count as valid
    // until it has a description.
    addLine();
}

QString DocumentEditorPageState::dateValue(const QDate& date) {
    // Zero padding keeps the width fixed: 5 March 2024 gives "2024-03-05".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QList<DocumentChoice> DocumentEditorPageState::types() const {
    QList<DocumentChoice> list;
    for (const Json& type : m_types) {
        list.append({documentjson::text(type, "value"), documentjson::text(type, "label")});
    }
    return list;
}

void DocumentEditorPageState::setSelectedType(const QString& value) {
    if (m_selectedType != value) {
        m_selectedType = value;
        emit typeChanged();
    }
}

int DocumentEditorPageState::selectedTypeIndex() const {
    for (size_t i = 0; i < m_types.size(); ++i) {
        // If two types share a value, the first one wins.
        if (documentjson::text(m_types[i], "value") == m_selectedType) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const DocumentEditorPageState::Json* DocumentEditorPageState::selectedTypeData() const {
    const int index = selectedTypeIndex();
    // The pointer leads into m_types, so it must not be kept across a change to that vector.
    return index < 0 ? nullptr : &m_types[static_cast<size_t>(index)];
}

QString DocumentEditorPageState::counterpartySectionTitle() const {
    const Json* type = selectedTypeData();
    // A type labelled "Customer" gives "Customer details"; with no type selected only the ending
    // remains.
    return (type ? documentjson::text(*type, "counterparty_label") : QString()) +
           QStringLiteral(" details");
}

QString DocumentEditorPageState::counterpartyNameLabel() const {
    const Json* type = selectedTypeData();
    return (type ? documentjson::text(*type, "counterparty_label") : QString()) +
           QStringLiteral(" name");
}

void DocumentEditorPageState::setCounterparty(const QString& name, const QString& phone,
                                              const QString& email, const QString& address) {
    bool changed = false;
    setText(m_name, name, changed);
    setText(m_phone, phone, changed);
    setText(m_email, email, changed);
    setText(m_address, address, changed);
    // One signal covers all four fields, and setting the same values again sends none.
    if (changed) {
        emit fieldsChanged();
    }
}

void DocumentEditorPageState::setDiscount(const QString& text) {
    if (m_discount != text) {
        m_discount = text;
        emit totalsChanged();
    }
}

void DocumentEditorPageState::setTax(const QString& text) {
    if (m_tax != text) {
        m_tax = text;
        emit totalsChanged();
    }
}

void DocumentEditorPageState::setNotes(const QString& text) {
    if (m_notes != text) {
        m_notes = text;
        emit fieldsChanged();
    }
}

QQmlListProperty<DocumentLine> DocumentEditorPageState::linesForView() {
    // Only count and at are supplied, so QML can read the list but not append to it or clear it.
    // It works on m_lines directly, which is why a change to m_lines has to be followed by
    // linesChanged.
    return {this, &m_lines,
            [](QQmlListProperty<DocumentLine>* list) {
                return static_cast<QList<DocumentLine*>*>(list->data)->size();
            },
            [](QQmlListProperty<DocumentLine>* list, qsizetype index) {
                return static_cast<QList<DocumentLine*>*>(list->data)->at(index);
            }};
}

void DocumentEditorPageState::addLine() {
    appendLine(QString(), QStringLiteral("0"));
}

void DocumentEditorPageState::addLine(const QString& description, double unitPrice) {
    // The price is stored as text, just as if the user had typed it.
    appendLine(description, numbertext::plainNumberText(unitPrice));
}

void DocumentEditorPageState::appendLine(const QString& description, const QString& unitPrice) {
    // The page is the parent, so lines that are not removed earlier are deleted with it.
    auto* line = new DocumentLine(description, QStringLiteral("1"), unitPrice, this);
    // An edit inside a line is passed on as totalsChanged; without this the shown totals would
    // stay at their old values.
    connect(line, &DocumentLine::changed, this, &DocumentEditorPageState::totalsChanged);
    m_lines.append(line);
    emit linesChanged();
    emit totalsChanged();
}

void DocumentEditorPageState::addProduct(int row) {
    // The row counts within the filtered list, not within m_allProducts, so the same number can
    // mean another product after the filter changes.
    if (row < 0 || row >= m_productModel.count()) {
        return;
    }
    const ProductRow& product = m_productModel.at(row);
    addLine(product.name, product.sellingPrice);
}

void DocumentEditorPageState::removeLine(DocumentLine* line) {
    // removeOne() runs only when removal is allowed. It returns false for a null, foreign or
    // already removed line, so a repeated call does not delete the line again.
    if (!canRemoveLines() || !m_lines.removeOne(line)) {
        return;
    }
    emit linesChanged();
    emit totalsChanged();
    line->deleteLater(); // the view may still be bound to it this turn
}

QString DocumentEditorPageState::dueDateText() const {
    return m_dueDate ? dateValue(*m_dueDate) : QString::fromLatin1(notSetText);
}

QVariantList DocumentEditorPageState::pickerStart(bool due) const {
    // The due date picker starts at the issue date until a due date has been set.
    const QDate start = due && m_dueDate ? *m_dueDate : m_issueDate;
    return {start.year(), start.month(), start.day()};
}

void DocumentEditorPageState::pickDate(bool due, int year, int month, int day) {
    const QDate date(year, month, day);
    // Both limits are included: 1 January 2100 is accepted, 2 January 2100 is ignored. So is a day
    // that does not exist, such as 30 February; the old date then stays and no signal is sent.
    if (!date.isValid() || date < earliestDate || date > latestDate) {
        return;
    }
    if (due) {
        m_dueDate = date;
    } else {
        m_issueDate = date;
    }
    emit datesChanged();
}

double DocumentEditorPageState::subtotal() const {
    double sum = 0;
    for (const DocumentLine* line : m_lines) {
        // Quantity 3 at price 2.5 adds 7.5. An unreadable quantity or price counts as 0, so the
        // line adds nothing.
        sum += amountOf(line->quantity()) * amountOf(line->unitPrice());
    }
    return sum;
}

double DocumentEditorPageState::total() const {
    // Subtotal 20, discount 5 and tax 3 give 18. With a discount of 25 the sum would be -2, and 0
    // is returned instead.
    return std::max(0.0, subtotal() - amountOf(m_discount) + amountOf(m_tax));
}

QString DocumentEditorPageState::subtotalText() const {
    return moneyText(subtotal());
}

QString DocumentEditorPageState::discountText() const {
    return moneyText(amountOf(m_discount));
}

QString DocumentEditorPageState::taxText() const {
    return moneyText(amountOf(m_tax));
}

QString DocumentEditorPageState::totalText() const {
    return moneyText(total());
}

std::vector<const DocumentLine*> DocumentEditorPageState::validLines() const {
    std::vector<const DocumentLine*> valid;
    for (const DocumentLine* line : m_lines) {
        // The price is not tested, so a free line is valid. The returned pointers are borrowed
        // from m_lines and are meant for use at once.
        if (!line->description().trimmed().isEmpty() && amountOf(line->quantity()) > 0) {
            valid.push_back(line);
        }
    }
    return valid;
}

bool DocumentEditorPageState::isComplete() const {
    // body() takes its items from the same validLines(), so a complete editor posts at least one
    // item.
    return !m_name.trimmed().isEmpty() && !validLines().empty();
}

DocumentEditorPageState::Json DocumentEditorPageState::body(bool issueAndPrint) const {
    Json items = Json::array();
    for (const DocumentLine* line : validLines()) {
        items.push_back(Json{{"description", line->description().trimmed().toStdString()},
                             {"quantity", amountOf(line->quantity())},
                             {"unit_price", amountOf(line->unitPrice())}});
    }
    // Texts are trimmed only here; the fields keep what was typed. The due_date key is present
    // even without a date, then as null, and initial_status is the one field that depends on
    // issueAndPrint.
    return Json{
        {"document_type", m_selectedType.toStdString()},
        {"counterparty_name", m_name.trimmed().toStdString()},
        {"counterparty_phone", m_phone.trimmed().toStdString()},
        {"counterparty_email", m_email.trimmed().toStdString()},
        {"counterparty_address", m_address.trimmed().toStdString()},
        {"issue_date", dateValue(m_issueDate).toStdString()},
        {"due_date", m_dueDate ? Json(dateValue(*m_dueDate).toStdString()) : Json(nullptr)},
        {"discount", amountOf(m_discount)},
        {"tax", amountOf(m_tax)},
        {"notes", m_notes.trimmed().toStdString()},
        {"initial_status", issueAndPrint ? "issued" : "draft"},
        {"items", std::move(items)},
    };
}

QString DocumentEditorPageState::saveText() const {
    return m_busy ? QStringLiteral("Saving…") : QStringLiteral("Save");
}

QString DocumentEditorPageState::issueText() const {
    return m_busy ? QStringLiteral("Preparing…") : QStringLiteral("Issue & print now");
}

void DocumentEditorPageState::save(bool issueAndPrint) {
    fireAndForget(saveAsync(issueAndPrint));
}

QCoro::Task<void> DocumentEditorPageState::saveAsync(bool issueAndPrint) {
    // m_busy blocks a second request while one runs; m_finished blocks a save after the result has
    // been delivered.
    if (m_busy || m_finished) {
        co_return;
    }
    if (!isComplete()) {
        SnackBar::instance()->show(QString::fromLatin1(invalidMessage));
        co_return;
    }
    // The page may be deleted during the await, so self has to be tested before any member is read
    // again.
    QPointer<DocumentEditorPageState> self(this);
    setBusy(true);
    // The body is taken from the fields as they are when the request starts.
    const Json request = body(issueAndPrint);
    std::optional<Json> created;
    try {
        if (!m_api) {
            throw std::runtime_error("no server access");
        }
        const HttpResponse reply =
            co_await m_api->client().post(documentjson::documentsPath(), request);
        // A reply that is not a JSON object leaves created empty and is reported like a failed
        // request.
        if (reply.data.is_object()) {
            created = reply.data;
        }
    } catch (const std::exception&) {
    }
    // cancel() during the request sets m_finished, so the late reply is dropped without a message
    // or a second result.
    if (!self || m_finished) {
        co_return;
    }
    // Released before the outcome is handled, so a failed save can be tried again with the fields
    // unchanged.
    setBusy(false);
    if (!created) {
        SnackBar::instance()->show(QString::fromLatin1(saveFailedMessage));
        co_return;
    }
    (*created)["print_after"] = issueAndPrint;
    // The result is the server's record with print_after added, which tells whether issue and
    // print was asked for.
    finish(std::move(created));
}

void DocumentEditorPageState::cancel() {
    finish(std::nullopt);
}

void DocumentEditorPageState::finish(std::optional<Json> result) {
    if (m_finished) {
        return;
    }
    // The flag and the result are set before the signal, so a handler finds m_result filled, and a
    // cancel() from inside it returns at the check above.
    m_finished = true;
    m_result = std::move(result);
    emit finished();
}

void DocumentEditorPageState::setProductFilter(const QString& text) {
    if (m_productFilter == text) {
        return;
    }
    m_productFilter = text;
    emit productFilterChanged();
    // The raw text is stored, but the search ignores outer spaces: " tea " finds the same products
    // as "tea".
    const QString needle = text.trimmed();
    if (needle.isEmpty()) {
        m_productModel.show(m_allProducts);
        return;
    }
    // Holds positions in m_allProducts, not copies of products. If products 0 and 2 of three
    // match, it holds 0 and 2, and the rising order keeps the list's own order.
    std::vector<int> matching;
    for (size_t place = 0; place < m_allProducts->size(); ++place) {
        const ProductRow& product = (*m_allProducts)[place];
        // Name, SKU or barcode may match. The barcode is optional, so its presence is tested
        // before it is searched.
        if (product.name.contains(needle, Qt::CaseInsensitive) ||
            product.sku.contains(needle, Qt::CaseInsensitive) ||
            (product.barcode && product.barcode->contains(needle, Qt::CaseInsensitive))) {
            matching.push_back(int(place));
        }
    }
    m_productModel.show(m_allProducts, std::move(matching));
}

void DocumentEditorPageState::setBusy(bool busy) {
    if (m_busy != busy) {
        m_busy = busy;
        emit busyChanged();
    }
}
