#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One SQL statement with its "?" parameters, as values: JSON null, booleans (bound as 0/1),
// numbers and texts. Objects and arrays are bound as their JSON text.
struct SqlStatement {
    std::string sql;
    std::vector<nlohmann::ordered_json> params;
};

// One open SQLite connection (RAII). Not thread-safe: it lives on the database worker's thread.
// Prepared statements are kept per SQL text, so repeated writes (a pull page, a sale) skip the
// parser. Every SQLite failure is thrown as DatabaseError.
class SqliteConnection {
public:
    using Json = nlohmann::ordered_json;
    using Row = Json; // a JSON object: column name -> value, in column order

    // Opens (creating when missing) the file at `path`.
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs one or more statements without parameters or results (DDL, PRAGMA, BEGIN...).
    void exec(const std::string& sql);
    // Runs one statement to the end and returns its rows.
    std::vector<Row> query(const SqlStatement& statement);
    // Runs one statement to the end, handing each row to `onRow` as the raw statement (read it with
    // sqlite3_column_*; valid only during the call). For typed reads that skip the JSON form.
    void forEachRow(const SqlStatement& statement, const std::function<void(sqlite3_stmt*)>& onRow);
    // Runs one statement that returns no rows.
    void execute(const SqlStatement& statement);
    // Runs `statements` in one transaction: all of them take effect, or none.
    void executeInTransaction(const std::vector<SqlStatement>& statements);
    // Runs `body` (statements on this connection) in one transaction: committed when it returns,
    // rolled back when it throws.
    void inTransaction(const std::function<void()>& body);

    // For writes repeated many times over (a pull page's products): the cached prepared statement
    // for `sql`, bound with bindInPlace and run with runBound, without a SqlStatement per run.
    sqlite3_stmt* cached(const std::string& sql);
    // Binds `value` as parameter `index` the way SqlStatement's params are bound. A text is bound
    // in place: `value` must stay as it is until runBound has run the statement.
    void bindInPlace(sqlite3_stmt* statement, int index, const Json& value);
    // Runs a statement returning no rows with the parameters bound so far, then resets it and
    // clears its bindings (also when it fails).
    void runBound(sqlite3_stmt* statement);

    // While held, commits do not checkpoint the write-ahead log into the database file; the first
    // commit after the hold ends checkpoints all of it at once. A run of large transactions (a
    // pull's pages of products with random ids) otherwise writes most of the file's pages again
    // at every automatic checkpoint. Commits stay as durable either way.
    void holdCheckpoints(bool hold);

    sqlite3* handle() const { return m_db; }

private:
    sqlite3_stmt* prepared(const SqlStatement& statement);
    // sqlite3_bind_* for one value; a text with `textLifetime` (SQLITE_STATIC or
    // SQLITE_TRANSIENT). Returns SQLite's result code.
    static int bindValue(sqlite3_stmt* statement, int index, const Json& value,
                         void (*textLifetime)(void*));
    // bindValue, failing (bindings cleared) when SQLite refuses the value.
    void bindOrFail(sqlite3_stmt* statement, int index, const Json& value,
                    void (*textLifetime)(void*));
    [[noreturn]] void fail() const;

    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
    bool m_checkpointsHeld = false;
};
