#include "documents_page_state.h"

#include "core/number_text.h"
#include "core/signalled_or_gone.h"
#include "document_json.h"
#include "kit/snack_bar.h"
#include "services/fire_and_forget.h"

#include <exception>

using namespace documentjson;

namespace {
// The reply of a list request: a bare JSON array, or the failure of the request.
struct ListReply {
    std::optional<std::vector<nlohmann::ordered_json>> items;
    bool forbidden = false; // the server refused it for lack of permission (403)
};

QCoro::Task<ListReply> fetchList(QPointer<ApiClient> api, QString path) {
    ListReply reply;
    try {
        if (!api) {
            co_return reply;
        }
        const HttpResponse response = co_await api->client().get(path);
        if (response.data.is_array()) {
            reply.items.emplace(response.data.begin(), response.data.end());
        }
    } catch (const ApiError& error) {
        reply.forbidden = error.status() == 403;
    } catch (const std::exception&) {
    }
    co_return reply;
}

// Paths of the area's requests (kept out of the coroutines: GCC 12 miscompiles string literals
// in a coroutine frame).
QString typesPath() {
    return QStringLiteral("/documents/types");
}

QString documentPath(const nlohmann::ordered_json& document) {
    return QStringLiteral("/documents/") + encodedIdSegment(idText(document));
}

// The detail sheet's change callback: the list reloads while the area exists.
QCoro::Task<void> reloadList(QPointer<DocumentsPageState> page) {
    if (page) {
        co_await page->loadAsync();
    }
}
} // namespace

DocumentsPageState::DocumentsPageState(QObject* parent) : AreaServices(parent) {}

void DocumentsPageState::componentComplete() {
    load();
}

std::vector<DocumentsPageState::Json> DocumentsPageState::filteredDocuments() const {
    if (m_selectedFilter == QLatin1String(allFilter)) {
        return m_documents;
    }
    std::vector<Json> filtered;
    for (const Json& document : m_documents) {
        if (text(document, "document_type") == m_selectedFilter) {
            filtered.push_back(document);
        }
    }
    return filtered;
}

QList<DocumentFilterChip> DocumentsPageState::filterChips() const {
    auto chip = [this](const QString& value, const QString& label) {
        return DocumentFilterChip{value, label, value == m_selectedFilter};
    };
    QList<DocumentFilterChip> list{chip(QString::fromLatin1(allFilter), QStringLiteral("All"))};
    for (const Json& type : m_types) {
        list.append(chip(text(type, "value"), text(type, "label")));
    }
    return list;
}

QList<DocumentCardSummary> DocumentsPageState::cards() const {
    QList<DocumentCardSummary> list;
    for (const Json& document : filteredDocuments()) {
        const QString status = text(document, "status");
        list.append({text(document, "document_type_label"), text(document, "document_number"),
                     text(document, "counterparty_name"), valueText(document, "issue_date"),
                     numbertext::moneyText(number(document, "total")), status.toUpper(),
                     statusColor(status)});
    }
    return list;
}

QString DocumentsPageState::headerLineFor(const std::vector<Json>& documents) {
    double sum = 0;
    for (const Json& document : documents) {
        sum += number(document, "total");
    }
    const auto count = documents.size();
    return QStringLiteral("%1 document%2 · %3")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"))
        .arg(numbertext::moneyText(sum));
}

QString DocumentsPageState::emptyText() const {
    return hasTypes() ? QStringLiteral("Create an invoice, proforma, quotation, delivery note, "
                                       "purchase order, or credit note.")
                      : QStringLiteral("Your account can view documents after an administrator "
                                       "grants access.");
}

int DocumentsPageState::columnsFor(double width) const {
    return width >= threeColumnsFromWidth ? 3 : width >= twoColumnsFromWidth ? 2 : 1;
}

void DocumentsPageState::load() {
    fireAndForget(loadAsync());
}

QCoro::Task<void> DocumentsPageState::loadAsync() {
    QPointer<DocumentsPageState> self(this);
    m_loading = true;
    m_errorText.clear();
    emit stateChanged();
    // Both requests go out together, the types first.
    auto typesRequest = fetchList(m_api, typesPath());
    auto documentsRequest = fetchList(m_api, documentsPath());
    ListReply types = co_await std::move(typesRequest);
    ListReply documents = co_await std::move(documentsRequest);
    if (!self) {
        co_return;
    }
    // An account without document access gets no types and is refused the list: that is no
    // failure, the area shows why it is empty.
    if (types.items && types.items->empty() && documents.forbidden) {
        documents.items.emplace();
    }
    if (types.items && documents.items) {
        m_types = std::move(*types.items);
        m_documents = std::move(*documents.items);
    } else {
        // A failed load keeps what the last successful one gave.
        m_errorText = QString::fromLatin1(loadFailedMessage);
    }
    m_loading = false;
    emit stateChanged();
}

void DocumentsPageState::selectFilter(const QString& value) {
    m_selectedFilter = value;
    emit stateChanged();
}

void DocumentsPageState::openCard(int index) {
    const std::vector<Json> shown = filteredDocuments();
    if (index >= 0 && index < static_cast<int>(shown.size())) {
        fireAndForget(openDocument(shown[static_cast<size_t>(index)]));
    }
}

QCoro::Task<void> DocumentsPageState::openDocument(Json document, bool printImmediately) {
    QPointer<DocumentsPageState> self(this);
    std::optional<Json> record;
    try {
        if (!m_api) {
            throw std::runtime_error("no server access");
        }
        const QString path = documentPath(document);
        const HttpResponse reply = co_await m_api->client().get(path);
        if (reply.data.is_object()) {
            record = reply.data;
        }
    } catch (const std::exception&) {
    }
    if (!self) {
        co_return;
    }
    if (!record) {
        SnackBar::instance()->show(QString::fromLatin1(openFailedMessage));
        co_return;
    }
    QPointer<DocumentDetailState> detail = new DocumentDetailState(
        m_api, std::move(*record), [self] { return reloadList(self); }, printImmediately, this);
    detail->setUrlOpener(m_opener);
    setDetail(detail);
    // Closing the sheet does nothing further: the list is not reloaded.
    co_await signalledOrGone(detail.data(), &DocumentDetailState::closed);
    if (self && m_detail == detail) {
        setDetail(nullptr);
    }
    if (detail) {
        detail->deleteLater();
    }
}

void DocumentsPageState::openCreator() {
    fireAndForget(openCreatorAsync());
}

QCoro::Task<void> DocumentsPageState::openCreatorAsync() {
    // One editor at a time, also while the first one's products are still being read (a double
    // click on "New document" asks twice before either read is back).
    if (!m_database || !m_api || m_editor || m_editorOpening) {
        co_return;
    }
    QPointer<DocumentsPageState> self(this);
    m_editorOpening = true;
    // The catalogue's products, read again only when a change since its latest read asks for it.
    QPointer<ProductCatalogue> catalogue = this->catalogue();
    co_await catalogue->readNow();
    if (!self) {
        co_return;
    }
    m_editorOpening = false;
    if (!catalogue || !catalogue->isRead()) {
        co_return; // without the product list the editor does not open
    }
    ProductCatalogue::Rows products = catalogue->rows();
    QPointer<DocumentEditorPageState> editor =
        new DocumentEditorPageState(m_api, m_types, std::move(products), this);
    setEditor(editor);
    co_await signalledOrGone(editor.data(), &DocumentEditorPageState::finished);
    if (!self) {
        co_return;
    }
    std::optional<Json> result = editor ? editor->result() : std::nullopt;
    if (m_editor == editor) {
        setEditor(nullptr);
    }
    if (editor) {
        editor->deleteLater();
    }
    if (!result) {
        co_return;
    }
    co_await loadAsync();
    if (!self) {
        co_return;
    }
    const auto printAfter = result->find("print_after");
    if (printAfter != result->end() && printAfter->is_boolean() && printAfter->get<bool>()) {
        co_await openDocument(std::move(*result), true);
    }
}

void DocumentsPageState::setDetail(DocumentDetailState* detail) {
    if (m_detail == detail) {
        return;
    }
    if (m_detail) {
        m_detail->close();
    }
    m_detail = detail;
    emit detailChanged();
}

void DocumentsPageState::setEditor(DocumentEditorPageState* editor) {
    if (m_editor != editor) {
        m_editor = editor;
        emit editorChanged();
    }
}
