/*
 * Wraps the SQLite C API, turning failed opens, binds and steps into DatabaseError and releasing
 * handles in destructors. A thread leases a Connection, prepares and binds a Statement, steps it
 * with next and reads the columns before stepping again. Destroying the Statement frees its cache
 * entry for reuse, and destroying the Lease returns the Connection with its cache intact, so a
 * Statement must end before its lease does. Connections open without SQLite's own mutex, so only
 * one thread may use each at a time; the pool hands an idle one to a single lease.
 */
#include "storage/database.h"

#include <sqlite3.h>

namespace ostrel::server {
namespace {

[[noreturn]] void fail(sqlite3* db, int code) {
    throw DatabaseError(db ? sqlite3_errmsg(db) : sqlite3_errstr(code), code);
}

void check(sqlite3* db, int code) {
    if (code != SQLITE_OK)
        fail(db, code);
}

} // namespace

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, bool* inUse)
    : db_(db), stmt_(stmt), inUse_(inUse) {}

Statement::~Statement() {
    // A null flag marks a statement outside the cache, which this object owns and must finalize. A
    // cached one is reset, which ends its read, and loses its bindings so that the next use starts
    // with all parameters null.
    if (!inUse_) {
        sqlite3_finalize(stmt_);
        return;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    *inUse_ = false;
}

Statement& Statement::bind(int index, std::nullptr_t) {
    check(db_, sqlite3_bind_null(stmt_, index));
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(db_, sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    check(db_, sqlite3_bind_double(stmt_, index, value));
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's text may go before the
// statement runs.
Statement& Statement::bind(int index, std::string_view value) {
    check(db_, sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                                 SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
    return value ? bind(index, std::string_view(*value)) : bind(index, nullptr);
}

Statement& Statement::bind(int index, const std::optional<double>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
}

bool Statement::next() {
    int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    fail(db_, code);
}

void Statement::run() {
    while (next()) {
    }
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string Statement::text(int column) const {
    // The text is fetched before its byte count, because the fetch may convert the value and
    // change its length. Using the count keeps embedded zero bytes; NULL becomes an empty string.
    auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
}

std::optional<std::string> Statement::optionalText(int column) const {
    // Checked first, as text() alone can't tell NULL from an empty string.
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

Connection::Connection(const std::string& path) {
    int code =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so the message is copied out
        // before that handle is closed.
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        sqlite3_close(db_);
        throw DatabaseError("cannot open " + path + ": " + message, code);
    }
    sqlite3_busy_timeout(db_, 10000);
    exec("PRAGMA journal_mode = WAL");
    exec("PRAGMA synchronous = NORMAL");
    exec("PRAGMA foreign_keys = ON");
}

Connection::~Connection() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, cached] : cache_)
        sqlite3_finalize(cached.stmt);
    sqlite3_close(db_);
}

Statement Connection::prepare(const std::string& sql) {
    auto prepareNew = [&](unsigned flags) {
        sqlite3_stmt* stmt = nullptr;
        check(db_, sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), flags, &stmt,
                                      nullptr));
        return stmt;
    };
    // The map keeps its entries in place when it grows, so a Statement may hold a pointer to
    // inUse. If preparing throws, the entry stays with a null stmt and the next call tries again.
    Cached& cached = cache_[sql];
    if (cached.inUse)
        return Statement(db_, prepareNew(0), nullptr);
    if (!cached.stmt)
        cached.stmt = prepareNew(SQLITE_PREPARE_PERSISTENT);
    cached.inUse = true;
    return Statement(db_, cached.stmt, &cached.inUse);
}

void Connection::exec(const char* sql) {
    char* message = nullptr;
    int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw DatabaseError(text, code);
    }
}

std::int64_t Connection::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

int Connection::changes() const {
    return sqlite3_changes(db_);
}

namespace {

// Copies every page of `from` into `to` in one step.
void copyPages(sqlite3* from, sqlite3* to) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        fail(to, sqlite3_errcode(to));
    int stepped = sqlite3_backup_step(backup, -1);
    // Finishing comes before either check because it releases the backup object even after a
    // failed step.
    int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        throw DatabaseError(std::string("backup failed: ") + sqlite3_errstr(stepped), stepped);
    check(to, finished);
}

// A plain connection to another database file, closed when it goes.
struct OtherFile {
    sqlite3* db = nullptr;
    OtherFile(const std::string& path, int flags) {
        int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
        if (code != SQLITE_OK) {
            std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
            sqlite3_close(db);
            throw DatabaseError("cannot open " + path + ": " + message, code);
        }
        sqlite3_busy_timeout(db, 10000);
    }
    ~OtherFile() { sqlite3_close(db); }
    OtherFile(const OtherFile&) = delete;
    OtherFile& operator=(const OtherFile&) = delete;
};

} // namespace

void Connection::backupInto(const std::string& path) {
    OtherFile target(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    copyPages(db_, target.db);
    // A backup is one self-contained file, without a write-ahead log beside it.
    char* message = nullptr;
    sqlite3_exec(target.db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, &message);
    sqlite3_free(message);
}

void Connection::restoreFrom(const std::string& path) {
    OtherFile source(path, SQLITE_OPEN_READONLY);
    copyPages(source.db, db_);
}

// Only idle connections are deleted here, so every lease must end before the pool does.
ConnectionPool::~ConnectionPool() {
    for (Connection* connection : idle_)
        delete connection;
}

ConnectionPool::Lease ConnectionPool::acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            Connection* connection = idle_.back();
            idle_.pop_back();
            return Lease(*this, connection);
        }
    }
    // Opened outside the lock, so a slow open doesn't hold up threads that take or return idle
    // connections.
    return Lease(*this, new Connection(path_));
}

void ConnectionPool::giveBack(Connection* connection) {
    std::lock_guard lock(mutex_);
    idle_.push_back(connection);
}

} // namespace ostrel::server
