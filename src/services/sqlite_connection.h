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

    sqlite3* handle() const { return m_db; }

private:
    sqlite3_stmt* prepared(const SqlStatement& statement);
    [[noreturn]] void fail() const;

    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
};
