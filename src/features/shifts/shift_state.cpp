/*
 * Runs the cash shift for its page: opening, pay-ins and pay-outs, X and Z reports, closing, and
 * the switch that makes shifts required. The plain slots start a coroutine and let it go; the
 * Async methods do the work and return an error text, empty when there is none to tell. Those that
 * write check their input, set the busy flag, wait for the database and then reload, so the page
 * shows what is stored. Objects used after a wait are held in QPointers, since they can be
 * destroyed while the coroutine is suspended.
 */
#include "shift_state.h"

#include "core/number_text.h"
#include "features/printer/receipt_image.h"
#include "kit/snack_bar.h"
#include "services/fire_and_forget.h"
#include "services/local_database_sql.h"
#include "services/receipts/receipt_content.h"

#include <QDateTime>
#include <qcoro/qcorofuture.h>

namespace {

// An outbox stamp (UTC) as the time it stands for.
QDateTime stampTime(const std::string& stamp) {
    return QDateTime::fromString(QString::fromStdString(stamp), Qt::ISODateWithMs);
}

QString localText(const std::string& stamp) {
    return receipts::paperTimeText(stampTime(stamp));
}

QList<ShiftMovementRow> movementRows(const std::vector<shifts::MovementRecord>& records) {
    QList<ShiftMovementRow> rows;
    for (const shifts::MovementRecord& record : records) {
        // Every kind other than PayIn is labelled as a pay-out, so a new kind would need its own
        // case here.
        const bool in = record.kind == shifts::CashMovement::Kind::PayIn;
        rows.append({in ? QStringLiteral("Pay-in") : QStringLiteral("Pay-out"),
                     numbertext::moneyText(record.amount), record.reason,
                     localText(record.createdAt) + QStringLiteral(" · ") + record.userName});
    }
    return rows;
}

} // namespace

ShiftState::ShiftState(QObject* parent)
    : AreaServices(parent), m_picture(new ReceiptPicture(this)) {
    // A change of services may bring another database, so the shift, movements and expected cash
    // are read again.
    connect(this, &AreaServices::servicesChanged, this, &ShiftState::reload);
}

void ShiftState::setReceiptSettings(ReceiptSettings* settings) {
    if (m_receiptSettings == settings) {
        return;
    }
    m_receiptSettings = settings;
    emit receiptSettingsChanged();
}

QString ShiftState::openedText() const {
    if (!m_shift) {
        return {};
    }
    return QStringLiteral("Open since ") + localText(m_shift->openedAt) + QStringLiteral(" · ") +
           m_shift->openedBy;
}

QString ShiftState::floatText() const {
    return m_shift ? numbertext::moneyText(m_shift->openingFloat) : QString();
}

QString ShiftState::expectedCashText() const {
    return m_shift ? numbertext::moneyText(m_expectedCash) : QString();
}

QString ShiftState::reportTitle() const {
    if (!m_report) {
        return {};
    }
    return (m_report->final ? QStringLiteral("Z report · ") : QStringLiteral("X report · ")) +
           receipts::paperTimeText(m_report->takenAt);
}

QString ShiftState::reportText() const {
    if (!m_report) {
        return {};
    }
    QStringList lines;
    for (const receipts::ShiftReportRow& row : receipts::shiftReportRows(*m_report)) {
        // A row without an amount stands as its label alone; the others become "label: amount".
        lines.append(row.amount.isEmpty() ? row.label
                                          : row.label + QStringLiteral(": ") + row.amount);
    }
    return lines.join(u'\n');
}

void ShiftState::setBusy(bool busy) {
    // Signals only a real change. The flag also works as a lock: the writing methods give up when
    // it is set, and set it before their first wait, so a second click finds it.
    if (m_busy != busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

// Hands the message back so that a caller can show and return it in one statement. An empty
// message shows nothing, which lets callers pass their error on without testing it.
QString ShiftState::show(const QString& message) {
    if (!message.isEmpty()) {
        SnackBar::instance()->show(message);
    }
    return message;
}

QCoro::Task<QString> ShiftState::userName() {
    // Without an API client the name is empty, and the operation goes on without one.
    if (!m_api) {
        co_return QString();
    }
    co_return co_await m_api->signedInUserName();
}

void ShiftState::reload() {
    fireAndForget(reloadAsync());
}

// Collects everything in locals and applies it in one go after the last wait, so one shiftChanged
// covers a matching set of shift, movements and expected cash.
QCoro::Task<void> ShiftState::reloadAsync() {
    QPointer<ShiftState> self(this);
    QPointer<LocalDatabase> database = m_database;
    if (!database) {
        co_return;
    }
    const bool required = co_await shifts::shiftsRequired(*database);
    std::optional<shifts::OpenShift> shift;
    if (database) {
        shift = co_await shifts::currentShift(*database);
    }
    std::vector<shifts::MovementRecord> records;
    double expected = 0;
    if (shift && database) {
        records = co_await shifts::movements(*database, shift->id);
    }
    // Tested again, not nested in the block above, because the database may have gone while the
    // movements were read.
    if (shift && database) {
        // The stamp taken now bounds the figures, so the expected cash is that of this moment.
        const shifts::ReportInput input =
            co_await shifts::reportInput(*database, *shift, localsql::nextOperationTimestamp());
        expected = shifts::computeFigures(input).expectedCash;
    }
    if (!self) {
        co_return;
    }
    m_required = required;
    m_shift = shift;
    m_movements = movementRows(records);
    m_expectedCash = expected;
    m_loaded = true;
    emit shiftChanged();
}

void ShiftState::openShift(const QString& floatText) {
    fireAndForget(openShiftAsync(floatText));
}

QCoro::Task<QString> ShiftState::openShiftAsync(const QString& floatText) {
    const std::optional<double> amount = numbertext::readDecimal(floatText);
    // Zero is accepted, for a drawer that starts empty; unreadable text and negative amounts are
    // refused.
    if (!amount || *amount < 0) {
        co_return show(QString::fromLatin1(amountError));
    }
    if (m_shift) {
        co_return show(QString::fromLatin1(alreadyOpenError));
    }
    QPointer<ShiftState> self(this);
    QPointer<LocalDatabase> database = m_database;
    // Returns an empty text, as success does: the caller can't tell from it that nothing was
    // started.
    if (!database || m_busy) {
        co_return QString();
    }
    setBusy(true);
    const QString user = co_await userName();
    QString error;
    try {
        if (database) {
            co_await shifts::openShift(*database, user, *amount);
        }
    } catch (const DatabaseError&) {
        // The index of open shifts refused it: another one opened meanwhile.
        error = QString::fromLatin1(alreadyOpenError);
    }
    if (!self) {
        co_return error;
    }
    setBusy(false);
    // Runs after a refusal too, so a shift opened elsewhere shows up on this page.
    co_await reloadAsync();
    if (!error.isEmpty()) {
        co_return show(error);
    }
    show(QString::fromLatin1(openedMessage));
    co_return QString();
}

void ShiftState::payIn(const QString& amountText, const QString& reason) {
    fireAndForget(recordMovementAsync(shifts::CashMovement::Kind::PayIn, amountText, reason));
}

void ShiftState::payOut(const QString& amountText, const QString& reason) {
    fireAndForget(recordMovementAsync(shifts::CashMovement::Kind::PayOut, amountText, reason));
}

QCoro::Task<QString> ShiftState::recordMovementAsync(shifts::CashMovement::Kind kind,
                                                     const QString& amountText,
                                                     const QString& reasonText) {
    // Copied because the coroutine outlives the call: payIn and payOut return at its first wait,
    // and the caller's string may be gone by the time the reason is written. The amount is parsed
    // before any wait and needs no copy.
    const QString reason = reasonText;
    if (!m_shift) {
        co_return show(QString::fromLatin1(noShiftError));
    }
    const std::optional<double> amount = numbertext::readDecimal(amountText);
    // Whole shillings: an amount that rounds to nothing moves no cash.
    if (!amount || numbertext::roundHalfAwayFromZero(*amount) <= 0) {
        // An amount of 0.4 rounds to 0 and is refused here, although it is above zero.
        co_return show(QString::fromLatin1(positiveAmountError));
    }
    if (reason.trimmed().isEmpty()) {
        co_return show(QString::fromLatin1(reasonError));
    }
    QPointer<ShiftState> self(this);
    QPointer<LocalDatabase> database = m_database;
    if (!database || m_busy) {
        co_return QString();
    }
    // Taken before the first wait, since a reload in between can replace or clear m_shift.
    const QString shiftId = m_shift->id;
    setBusy(true);
    const QString user = co_await userName();
    if (database) {
        co_await shifts::recordMovement(*database, shiftId, kind, *amount, reason, user);
    }
    if (!self) {
        co_return QString();
    }
    setBusy(false);
    co_await reloadAsync();
    show(QString::fromLatin1(movementMessage));
    co_return QString();
}

void ShiftState::takeXReport() {
    fireAndForget(takeXReportAsync());
}

// Leaves the shift open and writes no movement, so it neither tests nor sets the busy flag.
QCoro::Task<QString> ShiftState::takeXReportAsync() {
    if (!m_shift) {
        co_return show(QString::fromLatin1(noShiftError));
    }
    QPointer<ShiftState> self(this);
    QPointer<LocalDatabase> database = m_database;
    if (!database) {
        co_return QString();
    }
    const shifts::OpenShift shift = *m_shift;
    // One stamp serves as both the limit of the figures and the time printed on the report; taken
    // before the name is fetched, it isn't moved by a slow answer.
    const std::string until = localsql::nextOperationTimestamp();
    const QString user = co_await userName();
    if (!database) {
        co_return QString();
    }
    const shifts::ReportInput input = co_await shifts::reportInput(*database, shift, until);
    if (!self) {
        co_return QString();
    }
    receipts::ShiftReport report;
    report.final = false;
    report.openedAt = stampTime(shift.openedAt);
    report.openedBy = shift.openedBy;
    report.takenAt = stampTime(until);
    report.takenBy = user;
    report.figures = shifts::computeFigures(input);
    // The page takes the report's own figure, so the two agree without a reload.
    m_expectedCash = report.figures.expectedCash;
    emit shiftChanged();
    showReport(std::move(report));
    co_return QString();
}

void ShiftState::closeShift(const QString& countedText) {
    fireAndForget(closeShiftAsync(countedText));
}

QCoro::Task<QString> ShiftState::closeShiftAsync(const QString& countedText) {
    if (!m_shift) {
        co_return show(QString::fromLatin1(noShiftError));
    }
    const std::optional<double> counted = numbertext::readDecimal(countedText);
    // A count of zero is valid: the drawer may be empty at closing.
    if (!counted || *counted < 0) {
        co_return show(QString::fromLatin1(amountError));
    }
    QPointer<ShiftState> self(this);
    QPointer<LocalDatabase> database = m_database;
    // Held separately from this object so that the finished close is still sent when the page goes
    // away during the write; that is why the sync starts before `self` is tested.
    QPointer<SyncService> sync = m_sync;
    if (!database || m_busy) {
        co_return QString();
    }
    // A copy, because the Z report below needs the opening details after the waits, when m_shift
    // may have changed.
    const shifts::OpenShift shift = *m_shift;
    setBusy(true);
    const QString user = co_await userName();
    if (!database) {
        co_return QString();
    }
    std::optional<shifts::ClosedShift> closed;
    try {
        closed = co_await shifts::closeShift(*database, shift, user, *counted);
    } catch (const DatabaseError&) {
        // Closed meanwhile from another page: its operation id (the shift's) is already queued.
    }
    // Reached both when the database refused the close and when closeShift gave no result; the
    // reload then brings the page up to date.
    if (!closed) {
        if (self) {
            setBusy(false);
            co_await reloadAsync();
        }
        co_return show(QString::fromLatin1(noShiftError));
    }
    // The close is in the outbox: carry it to the server now, without waiting.
    if (sync) {
        fireAndForget(sync->sync());
    }
    if (!self) {
        co_return QString();
    }
    setBusy(false);
    receipts::ShiftReport report;
    report.final = true;
    report.openedAt = stampTime(shift.openedAt);
    report.openedBy = shift.openedBy;
    // The time comes from the stored close, not from the clock now, so the report and the record
    // show the same one.
    report.takenAt = stampTime(closed->closedAt);
    report.takenBy = user;
    report.figures = closed->figures;
    // Built from the copied shift and kept in m_report, which the reload below doesn't touch, so
    // the Z report stays on the page once the shift is gone.
    showReport(std::move(report));
    co_await reloadAsync();
    show(QString::fromLatin1(closedMessage));
    co_return QString();
}

void ShiftState::showReport(receipts::ShiftReport report) {
    report.shopName = m_receiptSettings ? m_receiptSettings->shopName() : QString();
    // Without settings the report is drawn for 80 mm paper and has no shop name.
    const PrinterProfile profile =
        m_receiptSettings ? m_receiptSettings->profile() : PrinterProfile::paper80mm();
    // Drawn before the report is moved into m_report, as the move may leave this one empty. The
    // picture is also ready by the time reportChanged is emitted.
    m_picture->set(receiptImage(receipts::shiftReportDocument(report), profile), profile.columns);
    m_report = std::move(report);
    emit reportChanged();
}

void ShiftState::printReport() {
    fireAndForget(printReportAsync());
}

QCoro::Task<PrintOutcome> ShiftState::printReportAsync() {
    QPointer<ReceiptSettings> settings = m_receiptSettings;
    if (!m_report) {
        // With no report taken there is nothing to print; the failure has an empty text and no
        // message is shown.
        co_return PrintOutcome::failure(QString());
    }
    if (!settings || !settings->hasPrinter()) {
        const QString problem =
            QStringLiteral("No receipt printer is set up. Choose one under Printer and receipt.");
        show(problem);
        co_return PrintOutcome::failure(problem);
    }
    receipts::ShiftReport report = *m_report;
    // Read from the settings again, so a shop name or profile changed since the report was taken
    // is used on paper.
    report.shopName = settings->shopName();
    const PrinterProfile profile = settings->profile();
    std::unique_ptr<PrinterConnection> connection = settings->makeConnection(
        report.final ? QStringLiteral("z-report") : QStringLiteral("x-report"));
    // The job holds its own copy of what it needs: the connection may go at once.
    QFuture<PrintOutcome> job = connection->print(receipts::shiftReportDocument(report), profile);
    connection.reset();
    // Only locals are used up to here, and the settings are not read again after the wait.
    const PrintOutcome outcome = co_await job;
    if (!outcome.printed) {
        show(QStringLiteral("The report did not print: ") + outcome.error);
    }
    co_return outcome;
}

void ShiftState::setShiftsRequired(bool required) {
    fireAndForget(setShiftsRequiredAsync(required));
}

QCoro::Task<QString> ShiftState::setShiftsRequiredAsync(bool required) {
    QPointer<ShiftState> self(this);
    QPointer<LocalDatabase> database = m_database;
    QPointer<ApiClient> api = m_api;
    if (!database || !api || m_busy) {
        co_return QString();
    }
    setBusy(true);
    // The server decides who is an administrator: the role in the stored token is not checked
    // here, so the switch asks for the signed-in account.
    QString error;
    try {
        const QString path = QStringLiteral("/users/me");
        HttpResponse me = co_await api->client().get(path);
        const auto role = me.data.is_object() ? me.data.find("role") : me.data.end();
        // The role is read only once the answer is known to be an object that has one; an answer
        // without a role counts as not being an administrator.
        if (!me.data.is_object() || role == me.data.end() || *role != "administrator") {
            error = QString::fromLatin1(adminOnlyError);
        }
    } catch (const ApiError&) {
        // A failed request refuses the change as well: with any error set, the write below is
        // skipped.
        error = QString::fromLatin1(roleUnknownError);
    }
    if (error.isEmpty() && database) {
        co_await shifts::setShiftsRequired(*database, required);
    }
    if (!self) {
        co_return error;
    }
    setBusy(false);
    // Reads the stored setting back, so after a refusal m_required again holds what the database
    // has.
    co_await reloadAsync();
    co_return show(error);
}
