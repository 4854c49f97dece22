#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ostrel::server {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& message, int code = 0)
        : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// One use of a prepared statement. Parameters are always bound, never spliced into the SQL text.
// Statements come from their connection's cache and go back to it, reset, when this use ends.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt, bool* inUse);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::nullptr_t);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) {
        return bind(index, std::string_view(value));
    }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const std::optional<std::string>& value);
    Statement& bind(int index, const std::optional<double>& value);
    Statement& bind(int index, const std::optional<std::int64_t>& value);

    // Binds the arguments to parameters 1..n.
    template <class... Args> Statement& with(const Args&... args) {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // Steps once; true while a row is available.
    bool next();
    // Runs a statement that returns no rows.
    void run();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    bool* inUse_; // the cache entry's flag, or null for a statement of its own
};

// One open connection to the database file, in WAL mode with a busy timeout.
class Connection {
public:
    explicit Connection(const std::string& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const char* sql);
    // Prepares `sql` once per connection; later uses reuse it. A statement that is still in use
    // (a nested use of the same SQL) gets a fresh one of its own.
    Statement prepare(const std::string& sql);
    std::int64_t lastInsertId() const;
    int changes() const;

    // Copies the whole database into the file at `path` (replaced) with SQLite's online backup:
    // one read transaction, so the copy is a consistent snapshot while writers go on.
    void backupInto(const std::string& path);
    // Replaces this database's content with that of the database file at `path`, in one write
    // transaction.
    void restoreFrom(const std::string& path);

private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Cached> cache_;
};

// Connections handed out to request threads. Writers are serialised by one mutex inside the
// process (no busy waiting between our own threads); the busy timeout covers other processes.
class ConnectionPool {
public:
    explicit ConnectionPool(std::string path) : path_(std::move(path)) {}
    ~ConnectionPool();

    class Lease {
    public:
        Lease(ConnectionPool& pool, Connection* connection)
            : pool_(pool), connection_(connection) {}
        ~Lease() { pool_.giveBack(connection_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_; }

    private:
        ConnectionPool& pool_;
        Connection* connection_;
    };

    Lease acquire();
    std::mutex& writeMutex() { return writeMutex_; }

private:
    void giveBack(Connection* connection);

    std::string path_;
    std::mutex mutex_;
    std::vector<Connection*> idle_;
    std::mutex writeMutex_;
};

// Runs `work` inside BEGIN IMMEDIATE ... COMMIT; rolls back when it throws.
template <class Work> auto inTransaction(Connection& db, Work&& work) {
    db.exec("BEGIN IMMEDIATE");
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            db.exec("COMMIT");
        } else {
            auto result = work();
            db.exec("COMMIT");
            return result;
        }
    } catch (...) {
        try {
            db.exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

} // namespace ostrel::server
