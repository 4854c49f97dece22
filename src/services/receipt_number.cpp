/*
 * Hands out receipt numbers from two settings rows, the till code and the last running number.
 * reserveNext() reads both, creates the code if needed, stores the raised number and formats it.
 * Its reads and writes belong in one transaction, or two callers could get the same number.
 */
#include "receipt_number.h"

#include "database_error.h"
#include "local_database_sql.h"
#include "sqlite_connection.h"

#include <QRandomGenerator>
#include <optional>
#include <sqlite3.h>

namespace receiptnumber {

namespace {

std::optional<QString> storedSetting(SqliteConnection& db, const char* key) {
    const auto rows = db.query(localsql::selectSetting(QString::fromLatin1(key)));
    if (rows.empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(rows.front()["value"].get<std::string>());
}

} // namespace

QString newTillCode() {
    QString code;
    for (int i = 0; i < tillCodeLength; ++i) {
        // The upper bound is exclusive: 31 characters give indexes 0 to 30.
        const auto at = QRandomGenerator::system()->bounded(int(tillCodeAlphabet.size()));
        code += QLatin1Char(tillCodeAlphabet[size_t(at)]);
    }
    return code;
}

QString format(const QString& tillCode, qint64 sequence) {
    // The width is a minimum: 123 becomes "000123", while 1234567 stays as it is.
    return tillCode + QLatin1Char('-') +
           QStringLiteral("%1").arg(sequence, sequenceDigits, 10, QLatin1Char('0'));
}

QString reserveNext(SqliteConnection& db) {
    QString tillCode = storedSetting(db, tillCodeKey).value_or(QString());
    // A stored but empty code is treated like a missing one and replaced.
    if (tillCode.isEmpty()) {
        tillCode = newTillCode();
        db.execute(localsql::setSetting(QString::fromLatin1(tillCodeKey), tillCode));
    }
    // With nothing stored the first receipt gets number 1.
    qint64 last = 0;
    if (const auto stored = storedSetting(db, lastSequenceKey)) {
        bool readable = false;
        last = stored->toLongLong(&readable);
        // Starting again from 1 would give numbers a second time: refuse the sale instead.
        if (!readable || last < 0) {
            throw DatabaseError("The stored receipt running number \"" + stored->toStdString() +
                                    "\" is not a number",
                                SQLITE_MISMATCH);
        }
    }
    const qint64 next = last + 1;
    // The number given is the number stored: "122" becomes 123. If the caller rolls back, the
    // raise is undone and 123 is given again.
    db.execute(localsql::setSetting(QString::fromLatin1(lastSequenceKey), QString::number(next)));
    return format(tillCode, next);
}

} // namespace receiptnumber
