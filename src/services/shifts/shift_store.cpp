/*
 * Stores shifts and drawer movements in SQLite, gathers what a report counts and writes the close.
 * The helpers that take a connection run inside a job on the database worker; the coroutines that
 * read or insert build such a job, fetch the worker and await it. Sales and drawer openings are
 * matched to a shift by stamp, movements by shift id. A close therefore fixes its end stamp first,
 * reads in one job, computes the figures, then writes the row and the queued operation in one
 * transaction.
 */
#include "shift_store.h"

#include "core/number_text.h"
#include "services/local_database_sql.h"

#include <QUuid>
#include <sqlite3.h>

namespace shifts {

namespace {

std::string text(const QString& value) {
    return value.toStdString();
}

// The text is fetched before its length: sqlite3_column_text may convert the value, and the byte
// count then refers to the converted UTF-8. A NULL column becomes a null QString.
QString qtext(sqlite3_stmt* row, int column) {
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return QString::fromUtf8(chars, sqlite3_column_bytes(row, column));
}

std::string stdtext(sqlite3_stmt* row, int column) {
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return chars ? std::string(chars, std::size_t(sqlite3_column_bytes(row, column)))
                 : std::string();
}

// These spellings are stored and also sent in the close payload. readMovements tests for "pay_in",
// so a change here alone would make new pay-ins read back as pay-outs.
const char* kindText(CashMovement::Kind kind) {
    return kind == CashMovement::Kind::PayIn ? "pay_in" : "pay_out";
}

std::optional<OpenShift> readOpenShift(SqliteConnection& db) {
    std::optional<OpenShift> found;
    db.forEachRow({"SELECT id, opened_at, opened_by, opening_float FROM shifts "
                   "WHERE closed_at IS NULL LIMIT 1",
                   {}},
                  [&found](sqlite3_stmt* row) {
                      found = OpenShift{qtext(row, 0), stdtext(row, 1), qtext(row, 2),
                                        sqlite3_column_double(row, 3)};
                  });
    return found;
}

// The value is compared as a text, so an absent row, "0" or a stored integer 1 all read as off.
bool readRequired(SqliteConnection& db) {
    const auto rows = db.query(localsql::selectSetting(QString::fromLatin1(requiredSettingKey)));
    return !rows.empty() && rows.front()["value"] == "1";
}

// rowid settles the order of movements with equal stamps, so the list comes out the same on each
// read.
std::vector<MovementRecord> readMovements(SqliteConnection& db, const std::string& shiftId) {
    std::vector<MovementRecord> found;
    db.forEachRow({"SELECT kind, amount, reason, user_name, created_at FROM shift_cash_movements "
                   "WHERE shift_id = ? ORDER BY created_at, rowid",
                   {shiftId}},
                  [&found](sqlite3_stmt* row) {
                      const bool in = stdtext(row, 0) == "pay_in";
                      found.push_back({in ? CashMovement::Kind::PayIn : CashMovement::Kind::PayOut,
                                       sqlite3_column_double(row, 1), qtext(row, 2), qtext(row, 3),
                                       stdtext(row, 4)});
                  });
    return found;
}

// Both journal queries take stamps from openedAt up to but not including until: with 08:00 and
// 17:00, a sale at 08:00 counts and one at 17:00 does not. Stamps are compared as texts, so until
// must have the form of the stored ones. countedCash is left for the caller to set.
ReportInput readReportInput(SqliteConnection& db, const OpenShift& shift,
                            const std::string& until) {
    ReportInput input;
    input.openingFloat = shift.openingFloat;
    db.forEachRow(
        {"SELECT kind, total, payload FROM sale_journal "
         "WHERE created_at >= ? AND created_at < ? ORDER BY created_at",
         {shift.openedAt, until}},
        [&input](sqlite3_stmt* row) {
            const auto* payload = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
            // A payload that is not valid JSON becomes a null value instead of throwing, so its
            // kind and total still reach the report.
            Json parsed = Json::parse(payload, payload + sqlite3_column_bytes(row, 2), nullptr,
                                      /*allow_exceptions=*/false);
            input.entries.push_back({stdtext(row, 0) == "return", sqlite3_column_double(row, 1),
                                     parsed.is_discarded() ? Json() : std::move(parsed)});
        });
    // The shift id alone picks the movements; until plays no part.
    for (const MovementRecord& movement : readMovements(db, text(shift.id))) {
        input.movements.push_back({movement.kind, movement.amount});
    }
    const auto count = db.query({"SELECT COUNT(*) AS n FROM drawer_journal "
                                 "WHERE opened_at >= ? AND opened_at < ?",
                                 {shift.openedAt, until}});
    // COUNT(*) without grouping gives one row even when nothing matches, so front() exists and n
    // is then 0.
    input.noSaleOpenings = count.front()["n"].get<int>();
    return input;
}

// Carries both results out of the one read job in closeShift: input keeps just each movement's
// kind and amount, while the payload also needs reason, user and stamp.
struct CloseReads {
    ReportInput input;
    std::vector<MovementRecord> movements;
};

// Statements and records are built outside the coroutines: g++ 12 destroys a braced list's
// temporaries twice inside one.
OpenShift newShift(const QString& userName, double openingFloat) {
    // The record is complete before anything is written, so openShift returns what it inserted,
    // rounded float included, without reading the row back. The id later serves as the close
    // operation's id too.
    return {QUuid::createUuid().toString(QUuid::WithoutBraces), localsql::nextOperationTimestamp(),
            userName, numbertext::roundHalfAwayFromZero(openingFloat)};
}

SqlStatement insertShift(const OpenShift& shift) {
    return {"INSERT INTO shifts (id, opened_at, opened_by, opening_float) VALUES (?, ?, ?, ?)",
            {text(shift.id), shift.openedAt, text(shift.openedBy), shift.openingFloat}};
}

// The direction lives in kind, not in the sign: a pay-out of 20 is stored as 20 with "pay_out".
// The stamp is taken when the statement is built, not when the worker runs it.
SqlStatement insertMovement(const QString& shiftId, CashMovement::Kind kind, double amount,
                            const QString& reason, const QString& userName) {
    return {"INSERT INTO shift_cash_movements (id, shift_id, kind, amount, reason, user_name, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {text(QUuid::createUuid().toString(QUuid::WithoutBraces)), text(shiftId),
             kindText(kind), numbertext::roundHalfAwayFromZero(amount), text(reason.trimmed()),
             text(userName), localsql::nextOperationTimestamp()}};
}

// "closed_at IS NULL": a shift closes once; a second close changes nothing on the row, and the
// operation id (the shift's) refuses its second operation.
SqlStatement closeRow(const ClosedShift& closed) {
    // Figures without a count are stored with counted_cash 0; closePayload does the same, so row
    // and payload agree.
    return {"UPDATE shifts SET closed_at = ?, closed_by = ?, counted_cash = ?, report_json = ? "
            "WHERE id = ? AND closed_at IS NULL",
            {closed.closedAt, text(closed.closedBy), closed.figures.countedCash.value_or(0),
             figuresToJson(closed.figures).dump(), text(closed.shift.id)}};
}

} // namespace

QCoro::Task<bool> shiftsRequired(LocalDatabase& database) {
    auto job = [](SqliteConnection& db) {
        return readRequired(db);
    };
    DatabaseWorker* worker = co_await database.instance();
    co_return co_await worker->run(std::move(job));
}

QCoro::Task<void> setShiftsRequired(LocalDatabase& database, bool required) {
    const QString value = required ? QStringLiteral("1") : QStringLiteral("0");
    co_await database.setSetting(QString::fromLatin1(requiredSettingKey), value);
}

QCoro::Task<std::optional<OpenShift>> currentShift(LocalDatabase& database) {
    auto job = [](SqliteConnection& db) {
        return readOpenShift(db);
    };
    DatabaseWorker* worker = co_await database.instance();
    co_return co_await worker->run(std::move(job));
}

QCoro::Task<bool> sellingAllowed(LocalDatabase& database) {
    auto job = [](SqliteConnection& db) {
        // With shifts off, the first test settles the answer and the shifts table is not read.
        return !readRequired(db) || readOpenShift(db).has_value();
    };
    DatabaseWorker* worker = co_await database.instance();
    co_return co_await worker->run(std::move(job));
}

// No open shift is looked for here: a second one is refused when the INSERT fails. The exception
// passes through the await, so a shift is returned only once it is stored.
QCoro::Task<OpenShift> openShift(LocalDatabase& database, const QString& userName,
                                 double openingFloat) {
    OpenShift shift = newShift(userName, openingFloat);
    auto job = [insert = insertShift(shift)](SqliteConnection& db) {
        db.execute(insert);
    };
    DatabaseWorker* worker = co_await database.instance();
    co_await worker->run(std::move(job));
    co_return shift;
}

QCoro::Task<void> recordMovement(LocalDatabase& database, const QString& shiftId,
                                 CashMovement::Kind kind, double amount, const QString& reason,
                                 const QString& userName) {
    // The statement copies each argument before the first co_await, so the references are not
    // needed once the coroutine is suspended.
    auto job = [insert =
                    insertMovement(shiftId, kind, amount, reason, userName)](SqliteConnection& db) {
        db.execute(insert);
    };
    DatabaseWorker* worker = co_await database.instance();
    co_await worker->run(std::move(job));
}

QCoro::Task<std::vector<MovementRecord>> movements(LocalDatabase& database,
                                                   const QString& shiftId) {
    auto job = [id = text(shiftId)](SqliteConnection& db) {
        return readMovements(db, id);
    };
    DatabaseWorker* worker = co_await database.instance();
    co_return co_await worker->run(std::move(job));
}

QCoro::Task<ReportInput> reportInput(LocalDatabase& database, const OpenShift& shift,
                                     const std::string& until) {
    auto job = [shift, until](SqliteConnection& db) {
        return readReportInput(db, shift, until);
    };
    DatabaseWorker* worker = co_await database.instance();
    co_return co_await worker->run(std::move(job));
}

Json closePayload(const OpenShift& shift, const std::string& closedAt, const QString& closedBy,
                  const ShiftFigures& figures, const std::vector<MovementRecord>& movements) {
    // An explicit array keeps a shift without movements at [], where a default Json would be null.
    Json cash = Json::array();
    for (const MovementRecord& movement : movements) {
        cash.push_back({{"kind", kindText(movement.kind)},
                        {"amount", movement.amount},
                        {"reason", text(movement.reason)},
                        {"user_name", text(movement.userName)},
                        {"created_at", movement.createdAt}});
    }
    return {{"external_id", text(shift.id)},
            {"opened_at", shift.openedAt},
            {"opened_by", text(shift.openedBy)},
            {"closed_at", closedAt},
            {"closed_by", text(closedBy)},
            {"opening_float", figures.openingFloat},
            {"counted_cash", figures.countedCash.value_or(0)},
            {"expected_cash", figures.expectedCash},
            {"difference", figures.difference.value_or(0)},
            {"figures", figuresToJson(figures)},
            {"movements", std::move(cash)}};
}

QCoro::Task<ClosedShift> closeShift(LocalDatabase& database, const OpenShift& shiftToClose,
                                    const QString& userName, double countedCash) {
    ClosedShift closed;
    closed.shift = shiftToClose;
    closed.closedBy = userName;
    // One stamp ends the reads and becomes closed_at on the row and in the payload, so the journal
    // entries counted are those before the time the row states.
    closed.closedAt = localsql::nextOperationTimestamp();
    auto job = [shift = shiftToClose, until = closed.closedAt](SqliteConnection& db) {
        CloseReads reads;
        reads.input = readReportInput(db, shift, until);
        reads.movements = readMovements(db, text(shift.id));
        return reads;
    };
    DatabaseWorker* worker = co_await database.instance();
    CloseReads reads = co_await worker->run(std::move(job));
    // The count has to be in the input before computeFigures, which is given nothing else.
    reads.input.countedCash = countedCash;
    closed.figures = computeFigures(reads.input);
    closed.payload =
        closePayload(closed.shift, closed.closedAt, userName, closed.figures, reads.movements);

    DatabaseBatch batch;
    batch.add(closeRow(closed));
    batch.queueOperation(closed.shift.id, QString::fromLatin1(closeOperationType), closed.payload);
    co_await database.transaction(std::move(batch));
    co_return closed;
}

} // namespace shifts
