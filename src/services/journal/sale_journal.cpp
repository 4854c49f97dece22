/*
 * Reads the till's journal tables for the Sales view and trims old entries. Each read captures its
 * inputs by value in a job, awaits the database's worker and lets the job run there against the
 * connection, so rows become plain structs before anything returns to the caller. SELECT lists and
 * row readers are tied by column position: a column added or moved in one must be matched in the
 * other. Trimming reads its setting first and then sends a batch through the database's
 * transaction.
 */
#include "sale_journal.h"

#include "services/local_database_sql.h"

#include <QDateTime>
#include <sqlite3.h>

namespace salejournal {

namespace {

// The text must be fetched before the byte count, because SQLite reports the size of the form last
// converted. A NULL column yields a null pointer with 0 bytes and so an empty text.
QString columnText(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(row, column));
}

// "%text%" with LIKE's own wildcards escaped by a backslash.
std::string containsPattern(const QString& text) {
    std::string pattern = "%";
    // Working byte by byte is fine for UTF-8, since the bytes of a multi-byte character never
    // equal an ASCII one. For example " 5%_a " becomes "%5\%\_a%". Blank text would give "%%",
    // which matches everything, so searchStatement tests for it first.
    for (const char c : text.trimmed().toStdString()) {
        if (c == '%' || c == '_' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern + "%";
}

// Takes local midnight, or the first valid moment of a day whose clock change skips midnight, and
// turns it into an absolute instant before formatting.
std::string stampAtStartOf(QDate day) {
    const QDateTime start = day.startOfDay();
    return localsql::formatTimestamp(std::chrono::system_clock::time_point(
        std::chrono::milliseconds(start.toMSecsSinceEpoch())));
}

// Built outside the coroutines: g++ 12 destroys a braced list's temporaries twice inside one.
SqlStatement entryStatement(const QString& id) {
    return {"SELECT id, kind, receipt_number, created_at, cashier, total, original_id, payload "
            "FROM sale_journal WHERE id = ?",
            {id.toStdString()}};
}

SqlStatement linesStatement(const QString& id) {
    return {"SELECT product_id, name, quantity, unit_price, discount FROM sale_journal_lines "
            "WHERE sale_id = ? ORDER BY line",
            {id.toStdString()}};
}

// Adds up all returns of one sale: 1 piece taken back, then 2 more, gives 3. A product never
// returned has no row at all rather than a 0.
SqlStatement returnedStatement(const QString& saleId) {
    return {"SELECT l.product_id, SUM(l.quantity) FROM sale_journal_lines l "
            "JOIN sale_journal j ON j.id = l.sale_id "
            "WHERE j.kind = 'return' AND j.original_id = ? GROUP BY l.product_id",
            {saleId.toStdString()}};
}

std::optional<Entry> readEntry(SqliteConnection& db, const QString& id) {
    std::optional<Entry> found;
    // The id is the primary key, so this callback runs at most once. Values are copied out of the
    // row because SQLite's pointers last only until the next step.
    db.forEachRow(entryStatement(id), [&found](sqlite3_stmt* row) {
        Entry entry;
        entry.id = columnText(row, 0);
        entry.kind = columnText(row, 1);
        entry.receiptNumber = columnText(row, 2);
        entry.createdAt = columnText(row, 3).toStdString();
        entry.cashier = columnText(row, 4);
        entry.total = sqlite3_column_double(row, 5);
        if (sqlite3_column_type(row, 6) != SQLITE_NULL) {
            entry.originalId = columnText(row, 6);
        }
        const auto* payload = reinterpret_cast<const char*>(sqlite3_column_text(row, 7));
        // Text that is not JSON gives a discarded value instead of an exception, so the entry and
        // its lines can still be shown; whoever uses the payload has to allow for that.
        entry.payload = Json::parse(payload, payload + sqlite3_column_bytes(row, 7), nullptr,
                                    /*allow_exceptions=*/false);
        found = std::move(entry);
    });
    if (found) {
        db.forEachRow(linesStatement(id), [&found](sqlite3_stmt* row) {
            found->lines.push_back({columnText(row, 0), columnText(row, 1),
                                    sqlite3_column_double(row, 2), sqlite3_column_double(row, 3),
                                    sqlite3_column_double(row, 4)});
        });
    }
    return found;
}

} // namespace

// Each filter appends its SQL and its parameters together, because the placeholders are bound by
// position. "WHERE 1" lets every filter start with AND. Receipt "12" with a start date gives the
// parameters "%12%", the stamp and the limit, in that order.
SqlStatement searchStatement(const Query& query) {
    SqlStatement statement{
        "SELECT j.id, j.kind, j.receipt_number, j.created_at, j.cashier, j.total, j.original_id, "
        "o.operation_id IS NOT NULL, o.attempts, o.last_error FROM sale_journal j "
        "LEFT JOIN outbox o ON o.operation_id = j.id WHERE 1",
        {}};
    if (!query.receipt.trimmed().isEmpty()) {
        statement.sql += " AND j.receipt_number LIKE ? ESCAPE '\\'";
        statement.params.push_back(containsPattern(query.receipt));
    }
    if (!query.product.trimmed().isEmpty()) {
        // The first test runs once: a name sold nowhere ends the search after one pass over the
        // lines instead of a look-up for every sale in the journal.
        statement.sql += " AND EXISTS (SELECT 1 FROM sale_journal_lines WHERE name LIKE ? "
                         "ESCAPE '\\') AND EXISTS (SELECT 1 FROM sale_journal_lines l "
                         "WHERE l.sale_id = j.id AND l.name LIKE ? ESCAPE '\\')";
        // Pushed twice, once for each LIKE in the two EXISTS tests.
        statement.params.push_back(containsPattern(query.product));
        statement.params.push_back(containsPattern(query.product));
    }
    if (query.from.isValid()) {
        statement.sql += " AND j.created_at >= ?";
        statement.params.push_back(stampAtStartOf(query.from));
    }
    if (query.to.isValid()) {
        statement.sql += " AND j.created_at < ?";
        // The bound is the start of the following day, exclusive, so the whole last day counts:
        // for 5 May everything before 6 May begins is found.
        statement.params.push_back(stampAtStartOf(query.to.addDays(1)));
    }
    statement.sql += " ORDER BY j.created_at DESC LIMIT ?";
    statement.params.push_back(static_cast<long long>(query.limit));
    return statement;
}

std::vector<Summary> readSummaries(SqliteConnection& db, const SqlStatement& statement) {
    std::vector<Summary> rows;
    db.forEachRow(statement, [&rows](sqlite3_stmt* row) {
        Summary summary;
        summary.id = columnText(row, 0);
        summary.kind = columnText(row, 1);
        summary.receiptNumber = columnText(row, 2);
        summary.createdAt = columnText(row, 3);
        summary.cashier = columnText(row, 4);
        summary.total = sqlite3_column_double(row, 5);
        if (sqlite3_column_type(row, 6) != SQLITE_NULL) {
            summary.originalId = columnText(row, 6);
        }
        // Column 7 is 1 when the outbox still holds the entry; otherwise the state stays Synced.
        // Refused needs both an attempt and an error text, so 2 attempts with a NULL error still
        // count as Waiting.
        if (sqlite3_column_int64(row, 7) != 0) {
            const bool refused =
                sqlite3_column_int64(row, 8) > 0 && sqlite3_column_type(row, 9) != SQLITE_NULL;
            summary.syncState = refused ? SyncState::Refused : SyncState::Waiting;
            if (refused) {
                summary.syncError = columnText(row, 9);
            }
        }
        rows.push_back(std::move(summary));
    });
    return rows;
}

QCoro::Task<std::vector<Summary>> search(LocalDatabase& database, const Query& query) {
    // The statement is built before the first co_await because the query is only a reference and
    // the caller's object may be gone once this coroutine is suspended.
    auto job = [statement = searchStatement(query)](SqliteConnection& db) {
        return readSummaries(db, statement);
    };
    DatabaseWorker* worker = co_await database.instance();
    co_return co_await worker->run(std::move(job));
}

QCoro::Task<std::optional<Entry>> entry(LocalDatabase& database, const QString& id) {
    // The id is copied for the same reason, and the entry and its lines are read within one job.
    auto job = [id](SqliteConnection& db) {
        return readEntry(db, id);
    };
    DatabaseWorker* worker = co_await database.instance();
    co_return co_await worker->run(std::move(job));
}

QCoro::Task<QHash<QString, double>> returnedQuantities(LocalDatabase& database,
                                                       const QString& saleId) {
    auto job = [statement = returnedStatement(saleId)](SqliteConnection& db) {
        QHash<QString, double> returned;
        db.forEachRow(statement, [&returned](sqlite3_stmt* row) {
            // The GROUP BY gives one row per product, so no insert overwrites an earlier one.
            returned.insert(columnText(row, 0), sqlite3_column_double(row, 1));
        });
        return returned;
    };
    DatabaseWorker* worker = co_await database.instance();
    co_return co_await worker->run(std::move(job));
}

QCoro::Task<void> prune(LocalDatabase* db, std::chrono::system_clock::time_point now) {
    // Guards against the database being destroyed during the await below; it is tested again
    // before its next use.
    const QPointer<LocalDatabase> database(db);
    if (!database) {
        co_return;
    }
    const std::optional<QString> setting =
        co_await database->setting(QString::fromLatin1(keepDaysKey));
    bool ok = false;
    const int days = setting ? setting->toInt(&ok) : defaultKeepDays;
    if (!database) {
        co_return;
    }
    DatabaseBatch batch;
    // A missing setting, one that is not a number, and 0 or a negative number all fall back to the
    // default: "30" keeps 30 days, "-5" keeps 90.
    batch.pruneJournal(cutoffFor(now, ok && days > 0 ? days : defaultKeepDays));
    co_await database->transaction(std::move(batch));
}

} // namespace salejournal
