/*
 * Turns a document record into display text and runs the two server requests the sheet offers. The
 * getters read m_record on each call, while the status is copied out at construction because it
 * can change later. changeStatusAsync() and printDocumentAsync() share one pattern: run the
 * request, keep the outcome in a local variable, then check that the object still exists and is
 * not closed before touching any member. A failed status change goes to the snack-bar, a failed
 * print to the top notice.
 */
#include "document_detail_state.h"

#include "core/number_text.h"
#include "document_json.h"
#include "kit/snack_bar.h"
#include "services/fire_and_forget.h"

#include <QTimer>
#include <exception>

using namespace documentjson;

namespace {
// The label is what the user reads; the value is what is sent to the server and kept in
// m_currentStatus.
struct StatusOption {
    const char* label;
    const char* value;
};
constexpr StatusOption statuses[] = {
    {"Draft", "draft"}, {"Issued", "issued"},       {"Accepted", "accepted"},
    {"Paid", "paid"},   {"Cancelled", "cancelled"},
};

// A failure's text as the notice shows it: its first "Exception: " removed.
QString noticeTextOf(QString text) {
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0) {
        // 11 is the length of the marker searched for, so the two must change together:
        // "Exception: timeout" becomes "timeout".
        text.remove(at, 11);
    }
    return text;
}
} // namespace

// m_currentStatus reads m_record, not the moved-from parameter. This relies on m_record being
// declared before it in the class, since members are initialised in declaration order.
DocumentDetailState::DocumentDetailState(ApiClient* api, Json record, ChangeCallback onChanged,
                                         bool printImmediately, QObject* parent)
    : QObject(parent), m_api(api), m_record(std::move(record)), m_onChanged(std::move(onChanged)),
      m_printImmediately(printImmediately), m_currentStatus(text(m_record, "status")) {}

QString DocumentDetailState::typeLabel() const {
    return text(m_record, "document_type_label");
}

QString DocumentDetailState::number() const {
    return text(m_record, "document_number");
}

QString DocumentDetailState::counterpartyName() const {
    return text(m_record, "counterparty_name");
}

// A phone or e-mail line is shown for any text, an empty one included; null hides it.
bool DocumentDetailState::phoneShown() const {
    return hasText(m_record, "counterparty_phone");
}

QString DocumentDetailState::phone() const {
    return text(m_record, "counterparty_phone");
}

bool DocumentDetailState::emailShown() const {
    return hasText(m_record, "counterparty_email");
}

QString DocumentDetailState::email() const {
    return text(m_record, "counterparty_email");
}

QString DocumentDetailState::issueDate() const {
    return text(m_record, "issue_date");
}

bool DocumentDetailState::dueDateShown() const {
    return hasText(m_record, "due_date");
}

QString DocumentDetailState::dueDate() const {
    return text(m_record, "due_date");
}

QList<DocumentItemLine> DocumentDetailState::items() const {
    QList<DocumentItemLine> list;
    const auto it = m_record.find("items");
    // A record without an "items" array shows no lines instead of failing.
    if (it == m_record.end() || !it->is_array()) {
        return list;
    }
    for (const Json& item : *it) {
        // The line total comes from the record as it stands; it is not multiplied out here.
        list.append({text(item, "description"),
                     valueText(item, "quantity") + QStringLiteral(" × ") +
                         numbertext::moneyText(documentjson::number(item, "unit_price")),
                     numbertext::moneyText(documentjson::number(item, "line_total"))});
    }
    return list;
}

QString DocumentDetailState::subtotalText() const {
    return numbertext::moneyText(documentjson::number(m_record, "subtotal"));
}

QString DocumentDetailState::discountText() const {
    return numbertext::moneyText(documentjson::number(m_record, "discount"));
}

QString DocumentDetailState::taxText() const {
    return numbertext::moneyText(documentjson::number(m_record, "tax"));
}

QString DocumentDetailState::totalText() const {
    return numbertext::moneyText(documentjson::number(m_record, "total"));
}

bool DocumentDetailState::notesShown() const {
    // Notes made only of spaces count as no notes.
    return !notes().trimmed().isEmpty();
}

QString DocumentDetailState::notes() const {
    return text(m_record, "notes");
}

QList<DocumentChoice> DocumentDetailState::statusOptions() const {
    QList<DocumentChoice> list;
    for (const StatusOption& option : statuses) {
        list.append({QString::fromLatin1(option.value), QString::fromLatin1(option.label)});
    }
    return list;
}

QColor DocumentDetailState::statusColor() const {
    return documentjson::statusColor(m_currentStatus);
}

QString DocumentDetailState::printButtonText() const {
    return m_printing ? QStringLiteral("Preparing print…") : QStringLiteral("Print / save PDF");
}

QString DocumentDetailState::statusPath() const {
    return QStringLiteral("/documents/") + encodedIdSegment(idText(m_record)) +
           QStringLiteral("/status");
}

QString DocumentDetailState::printPath() const {
    return QStringLiteral("/billing/print-access/") + encodedIdSegment(idText(m_record));
}

void DocumentDetailState::changeStatus(const QString& status) {
    fireAndForget(changeStatusAsync(status));
}

QCoro::Task<void> DocumentDetailState::changeStatusAsync(QString status) {
    // Taken before the await, because the object may be deleted while the request runs. After the
    // await, members may be read only once self has been found set.
    QPointer<DocumentDetailState> self(this);
    bool changed = false;
    try {
        if (!m_api) {
            throw std::runtime_error("no server access");
        }
        const QString path = statusPath();
        const Json body{{"status", status.toStdString()}};
        co_await m_api->client().patch(path, body);
        // Reached only when the patch did not throw. The exception for a missing api takes the
        // same path as a failed request and leaves this false.
        changed = true;
    } catch (const std::exception&) {
    }
    if (!self || m_closed) {
        co_return;
    }
    if (!changed) {
        SnackBar::instance()->show(QString::fromLatin1(statusFailedMessage));
        co_return;
    }
    // Picking the current status again still sends the request and runs m_onChanged(); only the
    // signal is skipped.
    if (m_currentStatus != status) {
        m_currentStatus = status;
        emit currentStatusChanged();
    }
    if (m_onChanged) {
        co_await m_onChanged();
    }
}

void DocumentDetailState::printDocument() {
    fireAndForget(printDocumentAsync());
}

QCoro::Task<void> DocumentDetailState::printDocumentAsync() {
    // m_printing is the single-flight lock. It is set before the first await, so a second click
    // ends here until setPrinting(false) runs.
    if (m_printing) {
        co_return;
    }
    QPointer<DocumentDetailState> self(this);
    setPrinting(true);
    // The link is opened even when the sheet closes meanwhile, so the opener is kept here.
    const UrlOpener opener = m_opener;
    QString failure;
    try {
        if (!m_api) {
            throw std::runtime_error("no server access");
        }
        const QString path = printPath();
        const HttpResponse reply = co_await m_api->client().post(path, Json::object());
        const QUrl url(text(reply.data, "print_url"), QUrl::StrictMode);
        // Only web addresses are handed to the system; anything else counts as no link.
        const bool opened = isOpenablePrintUrl(url) && opener && opener(url);
        if (!opened) {
            failure = QString::fromLatin1(printFailedMessage);
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || m_closed) {
        co_return;
    }
    if (!failure.isEmpty()) {
        showTopNotice(noticeTextOf(failure));
    }
    setPrinting(false);
}

void DocumentDetailState::showTopNotice(const QString& message) {
    // With the default 6 seconds, a notice shown at 0 s gets serial 1 and another at 2 s gets
    // serial 2. The first timer fires at 6 s, finds serial 2 and does nothing, so the second
    // notice stays until 8 s.
    const quint64 serial = ++m_noticeSerial;
    m_noticeText = message;
    m_noticeShown = true;
    emit noticeChanged();
    QPointer<DocumentDetailState> self(this);
    QTimer::singleShot(m_noticeMs, this, [self, serial] {
        if (self && self->m_noticeSerial == serial) {
            self->removeNotice();
        }
    });
}

void DocumentDetailState::closeNotice() {
    removeNotice();
}

void DocumentDetailState::removeNotice() {
    ++m_noticeSerial; // no timer may touch the next notice
    if (m_noticeShown) {
        // Only the flag falls; m_noticeText keeps the old words until the next notice.
        m_noticeShown = false;
        emit noticeChanged();
    }
}

void DocumentDetailState::firstFrameShown() {
    if (m_firstFrameSeen) {
        return;
    }
    // Set before printing and not reset, so later frames cannot start another automatic print.
    m_firstFrameSeen = true;
    if (m_printImmediately) {
        printDocument();
    }
}

void DocumentDetailState::close() {
    if (m_closed) {
        return;
    }
    // Set before the signals go out, so a close() called from a handler returns at once and a
    // request that resumes later stops at its own check.
    m_closed = true;
    removeNotice();
    emit closed();
}

void DocumentDetailState::setPrinting(bool printing) {
    if (m_printing != printing) {
        m_printing = printing;
        emit printingChanged();
    }
}
