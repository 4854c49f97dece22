/*
 * Runs SQL on one SQLite connection, compiling each distinct text once and raising failed
 * statements as DatabaseError. A SqlStatement passes through prepared, which finds or compiles it
 * and binds its values; runBound, query or forEachRow then steps it, and a StatementRun on the
 * stack resets it on every way out. The cache holds a single statement per text, so two runs of
 * the same SQL must not overlap.
 */
#include "sqlite_connection.h"

#include "database_error.h"

#include <sqlite3.h>

namespace {

// Resets a cached statement when a run ends, however it ends, so it can be used again.
class StatementRun {
public:
    explicit StatementRun(sqlite3_stmt* statement) : m_statement(statement) {}
    ~StatementRun() {
        // The result is ignored because it only repeats the last step's error, which fail has
        // already put into an exception. A reset keeps the bindings, so they are cleared
        // separately; otherwise old values, or pointers from bindInPlace, would stay on the cached
        // statement.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

private:
    sqlite3_stmt* m_statement;
};

nlohmann::ordered_json columnValue(sqlite3_stmt* statement, int column) {
    // The type is that of this row's value, not of the column's declaration, and is read first
    // because a text conversion would leave it undefined. Texts and blobs share the default case.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_NULL:
        return nullptr;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
    }
    }
}

} // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
    const int rc =
        sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The message is copied before the close, which frees the handle it belongs to. SQLite can
        // return a handle even when opening fails, and the destructor does not run after a
        // throwing constructor, so it is closed here.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw DatabaseError(message + ": " + path, rc);
    }
    // Later calls then return the detailed code, such as 2067 for a unique constraint instead of
    // the general 19.
    sqlite3_extended_result_codes(m_db, 1);
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, statement] : m_statements) {
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(m_db);
}

void SqliteConnection::fail() const {
    throw DatabaseError(sqlite3_errmsg(m_db), sqlite3_extended_errcode(m_db));
}

void SqliteConnection::exec(const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw DatabaseError(text, sqlite3_extended_errcode(m_db));
    }
}

// The key is the exact text, and entries stay until the connection is destroyed. Changing values
// therefore belong in parameters: written into the SQL, each would add another statement. A text
// that fails to compile is not cached.
sqlite3_stmt* SqliteConnection::cached(const std::string& sql) {
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        sqlite3_stmt* compiled = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &compiled, nullptr) != SQLITE_OK) {
            fail();
        }
        it = m_statements.emplace(sql, compiled).first;
    }
    return it->second;
}

sqlite3_stmt* SqliteConnection::prepared(const SqlStatement& statement) {
    sqlite3_stmt* compiled = cached(statement.sql);
    // SQLite numbers parameters from 1. With two "?" and one value the second stays NULL; a third
    // value is out of range and throws. SQLITE_TRANSIENT makes SQLite copy the texts.
    int index = 1;
    for (const auto& value : statement.params) {
        bindOrFail(compiled, index++, value, SQLITE_TRANSIENT);
    }
    return compiled;
}

int SqliteConnection::bindValue(sqlite3_stmt* statement, int index, const Json& value,
                                void (*textLifetime)(void*)) {
    if (value.is_null()) {
        return sqlite3_bind_null(statement, index);
    }
    if (value.is_boolean()) {
        return sqlite3_bind_int(statement, index, value.get<bool>() ? 1 : 0);
    }
    if (value.is_number_integer()) {
        return sqlite3_bind_int64(statement, index, value.get<sqlite3_int64>());
    }
    if (value.is_number_float()) {
        return sqlite3_bind_double(statement, index, value.get<double>());
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        return sqlite3_bind_text64(statement, index, text.data(), text.size(), textLifetime,
                                   SQLITE_UTF8);
    }
    // This text dies when the function returns, so SQLite must copy it whatever textLifetime says.
    const std::string text = value.dump();
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

void SqliteConnection::bindOrFail(sqlite3_stmt* statement, int index, const Json& value,
                                  void (*textLifetime)(void*)) {
    if (bindValue(statement, index, value, textLifetime) != SQLITE_OK) {
        // No StatementRun exists yet while binding, so the values already bound are cleared here,
        // before the cached statement can be used again.
        sqlite3_clear_bindings(statement);
        fail();
    }
}

void SqliteConnection::bindInPlace(sqlite3_stmt* statement, int index, const Json& value) {
    bindOrFail(statement, index, value, SQLITE_STATIC);
}

void SqliteConnection::runBound(sqlite3_stmt* statement) {
    StatementRun run(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        fail();
    }
}

std::vector<SqliteConnection::Row> SqliteConnection::query(const SqlStatement& statement) {
    sqlite3_stmt* compiled = prepared(statement);
    StatementRun run(compiled);
    const int columns = sqlite3_column_count(compiled);
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        names.emplace_back(sqlite3_column_name(compiled, c));
    }
    std::vector<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(compiled);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            fail();
        }
        // Filled in place: a listing builds tens of thousands of rows, and the allocations are
        // most of its time.
        Row row = Row::object();
        auto& fields = row.get_ref<Row::object_t&>();
        fields.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // emplace_back does not check for an existing key: two columns of the same name would
            // both be kept, and a lookup would find the first. Queries need distinct column names.
            fields.emplace_back(names[static_cast<size_t>(c)], columnValue(compiled, c));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void SqliteConnection::forEachRow(const SqlStatement& statement,
                                  const std::function<void(sqlite3_stmt*)>& onRow) {
    sqlite3_stmt* compiled = prepared(statement);
    StatementRun run(compiled);
    for (;;) {
        const int rc = sqlite3_step(compiled);
        if (rc == SQLITE_DONE) {
            return;
        }
        if (rc != SQLITE_ROW) {
            fail();
        }
        // An exception from onRow ends the loop, and the statement is still reset.
        onRow(compiled);
    }
}

void SqliteConnection::execute(const SqlStatement& statement) {
    runBound(prepared(statement));
}

void SqliteConnection::executeInTransaction(const std::vector<SqlStatement>& statements) {
    inTransaction([&] {
        for (const auto& statement : statements) {
            execute(statement);
        }
    });
}

void SqliteConnection::holdCheckpoints(bool hold) {
    if (hold != m_checkpointsHeld) {
        // 0 turns automatic checkpoints off; SQLite's default of 1,000 log pages turns them on.
        constexpr int defaultCheckpointPages = 1000;
        sqlite3_wal_autocheckpoint(m_db, hold ? 0 : defaultCheckpointPages);
        m_checkpointsHeld = hold;
    }
}

void SqliteConnection::inTransaction(const std::function<void()>& body) {
    // IMMEDIATE takes the write lock now, so a lock conflict shows before body has run. It stands
    // outside the try because a failed BEGIN leaves nothing to undo. SQLite refuses a BEGIN inside
    // a transaction, so calls cannot be nested.
    exec("BEGIN IMMEDIATE");
    try {
        body();
        exec("COMMIT");
    } catch (...) {
        // After some errors SQLite has already rolled back; then ROLLBACK has nothing to undo.
        if (!sqlite3_get_autocommit(m_db)) {
            // Called directly, without exec, so that a failing ROLLBACK cannot replace the
            // exception being rethrown.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw;
    }
}
