#pragma once

#include "sale_journal_sql.h"
#include "services/local_database.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

// Reading the till's sales journal: the search behind the Sales view, one entry with its lines, and
// what has been taken back of a sale; and keeping it to its bound.
namespace salejournal {

enum class SyncState { Synced, Waiting, Refused };

// One entry as the list shows it, with whether the server has it yet.
struct Summary {
    QString id;
    QString kind;
    QString receiptNumber;
    QString createdAt;
    QString cashier;
    double total = 0;
    QString originalId;
    SyncState syncState = SyncState::Synced;
    QString syncError; // the server's refusal, when refused
};

struct Query {
    QString receipt; // part of the receipt number
    QString product; // part of a sold product's name
    QDate from;      // local dates, both included; an invalid date leaves that side open
    QDate to;
    int limit = 200;
};

// Newest first. Text is matched anywhere, ASCII case ignored; "%" and "_" are plain characters.
SqlStatement searchStatement(const Query& query);
std::vector<Summary> readSummaries(SqliteConnection& db, const SqlStatement& statement);

QCoro::Task<std::vector<Summary>> search(LocalDatabase& database, const Query& query);
// The entry with its lines in line order; nothing for an unknown id.
QCoro::Task<std::optional<Entry>> entry(LocalDatabase& database, const QString& id);
// Product id -> quantity taken back so far by this till's returns of the sale.
QCoro::Task<QHash<QString, double>> returnedQuantities(LocalDatabase& database,
                                                       const QString& saleId);
// Drops what is older than the setting's days (default 90), keeping whatever the outbox holds.
// A database gone meanwhile ends it quietly.
QCoro::Task<void> prune(LocalDatabase* database, std::chrono::system_clock::time_point now);

} // namespace salejournal
