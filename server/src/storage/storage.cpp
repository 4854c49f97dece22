/*
 * Sets up the SQLite tables of a new database, brings an older one up to date, and keeps the small
 * key-value settings. A new database takes its tables from createSchema; an older one goes through
 * upgradeSchema, where the steps in this file read the column lists and the stored CREATE text to
 * decide what to change, so a second run finds their work done. Table creation and settings go
 * through write(), which holds the pool's write mutex around one transaction. The upgrade steps
 * that work on a connection directly take that mutex themselves, so no step is called while
 * another still holds it.
 */
#include "storage/storage.h"

namespace ostrel::server {

// Makes no tables: the caller follows with createSchema on a new database, or upgradeSchema on one
// that already has its tables.
Storage::Storage(const std::string& path) : pool_(path) {
    pool_.acquire(); // opens the file now, so a bad path fails at start
}

// Has no IF NOT EXISTS, so calling it on a database that already holds these tables is an SQL
// error.
void Storage::createSchema() {
    write([](Connection& db) {
        // SQLite counts NULLs as distinct under UNIQUE, so many sales or stock adjustments may
        // lack an external_id while two equal ones are refused. Sale items keep their own copy of
        // the product name and have no foreign key to products, so a later rename leaves old
        // receipts as they were. UNIQUE (document_type, year, sequence) backs the numbering done
        // in createDocument.
        db.exec(R"SQL(
-- AUTOINCREMENT: the id of a removed account is never given to another.
CREATE TABLE users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    username TEXT NOT NULL UNIQUE,
    full_name TEXT,
    role TEXT NOT NULL CHECK (role IN ('administrator', 'cashier', 'viewer')),
    password_hash TEXT NOT NULL,
    disabled INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE products (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    sku TEXT NOT NULL UNIQUE,
    barcode TEXT,
    selling_price REAL NOT NULL,
    cost_price REAL NOT NULL,
    stock_quantity REAL NOT NULL,
    low_stock_level REAL NOT NULL,
    is_active INTEGER NOT NULL DEFAULT 1,
    version INTEGER NOT NULL DEFAULT 1,
    updated_at TEXT NOT NULL
);
-- The change feed clients pull from; the cursor only grows.
CREATE TABLE events (
    cursor INTEGER PRIMARY KEY AUTOINCREMENT,
    entity_type TEXT NOT NULL,
    entity_id TEXT NOT NULL,
    action TEXT NOT NULL,
    payload TEXT NOT NULL,
    created_at TEXT NOT NULL
);
-- Every accepted sync operation, so a repeated push never applies it twice.
CREATE TABLE applied_operations (
    operation_id TEXT PRIMARY KEY,
    operation_type TEXT NOT NULL,
    user_id INTEGER,
    applied_at TEXT NOT NULL
);
CREATE TABLE sales (
    id INTEGER PRIMARY KEY,
    external_id TEXT UNIQUE,
    receipt_number TEXT NOT NULL UNIQUE,
    total REAL NOT NULL,
    discount REAL NOT NULL DEFAULT 0,
    payment_method TEXT NOT NULL,
    amount_paid REAL,
    change_due REAL,
    created_at TEXT NOT NULL,
    recorded_at TEXT NOT NULL,
    cashier_id INTEGER REFERENCES users(id),
    cash_received REAL,
    discount_given_by TEXT,
    discount_approved_by TEXT
);
CREATE INDEX sales_by_time ON sales (created_at);
CREATE TABLE sale_payments (
    sale_id INTEGER NOT NULL REFERENCES sales(id),
    line INTEGER NOT NULL,
    method TEXT NOT NULL,
    amount REAL NOT NULL,
    reference TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (sale_id, line)
);
CREATE TABLE sale_items (
    sale_id INTEGER NOT NULL REFERENCES sales(id),
    line INTEGER NOT NULL,
    product_id TEXT NOT NULL,
    product_name TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_price REAL NOT NULL,
    discount REAL NOT NULL DEFAULT 0,
    line_total REAL NOT NULL,
    PRIMARY KEY (sale_id, line)
);
CREATE TABLE stock_adjustments (
    id INTEGER PRIMARY KEY,
    external_id TEXT UNIQUE,
    product_id TEXT NOT NULL REFERENCES products(id),
    quantity_delta REAL NOT NULL,
    movement_type TEXT,
    reason TEXT NOT NULL,
    created_at TEXT NOT NULL,
    user_id INTEGER
);
CREATE TABLE documents (
    id INTEGER PRIMARY KEY,
    document_type TEXT NOT NULL,
    document_type_label TEXT NOT NULL,
    document_number TEXT NOT NULL UNIQUE,
    year INTEGER NOT NULL,
    sequence INTEGER NOT NULL,
    status TEXT NOT NULL,
    counterparty_name TEXT NOT NULL,
    counterparty_phone TEXT,
    counterparty_email TEXT,
    counterparty_address TEXT,
    issue_date TEXT NOT NULL,
    due_date TEXT,
    subtotal REAL NOT NULL,
    discount REAL NOT NULL,
    tax REAL NOT NULL,
    total REAL NOT NULL,
    notes TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    created_by INTEGER,
    UNIQUE (document_type, year, sequence)
);
CREATE INDEX documents_by_time ON documents (created_at);
CREATE TABLE document_items (
    document_id INTEGER NOT NULL REFERENCES documents(id),
    line INTEGER NOT NULL,
    description TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_price REAL NOT NULL,
    line_total REAL NOT NULL,
    PRIMARY KEY (document_id, line)
);
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
)SQL");
    });
    // Comes after the write above has ended, because it takes the write mutex again and runs in a
    // transaction of its own.
    createReturnTables();
}

// Shared by createSchema and upgradeSchema. IF NOT EXISTS on each table and index makes it do
// nothing where they are already there.
void Storage::createReturnTables() {
    write([](Connection& db) {
        db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS sale_returns (
    id INTEGER PRIMARY KEY,
    external_id TEXT NOT NULL UNIQUE,
    sale_id INTEGER NOT NULL REFERENCES sales(id),
    receipt_number TEXT,
    refund_total REAL NOT NULL,
    payment_method TEXT NOT NULL,
    payments TEXT NOT NULL,
    reason TEXT NOT NULL,
    created_at TEXT NOT NULL,
    recorded_at TEXT NOT NULL,
    cashier_id INTEGER REFERENCES users(id)
);
CREATE INDEX IF NOT EXISTS sale_returns_by_sale ON sale_returns (sale_id);
CREATE INDEX IF NOT EXISTS sale_returns_by_time ON sale_returns (created_at);
CREATE TABLE IF NOT EXISTS sale_return_items (
    return_id INTEGER NOT NULL REFERENCES sale_returns(id),
    line INTEGER NOT NULL,
    product_id TEXT NOT NULL,
    product_name TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_price REAL NOT NULL,
    refund REAL NOT NULL,
    PRIMARY KEY (return_id, line)
);
)SQL");
    });
}

void Storage::upgradeSchema() {
    // Must come before the check for the disabled column: the rebuilt users table is made without
    // it, and the check below then adds it. In the other order the rebuild would drop the column
    // just added.
    rebuildUsersWithUniqueIds();
    createReturnTables();
    auto db = pool_.acquire();
    bool hasDisabled = false;
    {
        auto columns = db->prepare("SELECT name FROM pragma_table_info('users')");
        while (columns.next())
            hasDisabled = hasDisabled || columns.text(0) == "disabled";
    }
    // SQLite accepts a new NOT NULL column only with a default that is not NULL; with 0, existing
    // accounts stay enabled. The mutex is held for this block alone, since addSaleTenders locks it
    // again.
    if (!hasDisabled) {
        std::lock_guard lock(pool_.writeMutex());
        db->exec("ALTER TABLE users ADD COLUMN disabled INTEGER NOT NULL DEFAULT 0");
    }
    addSaleTenders(*db);
    createShiftTable(*db);
}

// Takes the write mutex itself, so the caller must not hold it. The connection comes from the
// caller and is not inside a transaction yet.
void Storage::addSaleTenders(Connection& db) {
    bool hasTenders = false;
    {
        auto columns = db.prepare("SELECT name FROM pragma_table_info('sales')");
        while (columns.next())
            hasTenders = hasTenders || columns.text(0) == "cash_received";
    }
    // One column stands for the whole step: the three columns and the table are added in a single
    // transaction, so they are there together or not at all. Without this return, a second run
    // would fail on a duplicate column.
    if (hasTenders)
        return;
    // Databases made before sales kept their tenders: the earlier sales have none listed.
    std::lock_guard lock(pool_.writeMutex());
    // SQLite changes its schema within transactions, so a failure halfway cannot leave
    // cash_received present without the rest, which the check above would take for a finished
    // upgrade.
    inTransaction(db, [&] {
        db.exec(R"SQL(
ALTER TABLE sales ADD COLUMN cash_received REAL;
ALTER TABLE sales ADD COLUMN discount_given_by TEXT;
ALTER TABLE sales ADD COLUMN discount_approved_by TEXT;
CREATE TABLE IF NOT EXISTS sale_payments (
    sale_id INTEGER NOT NULL REFERENCES sales(id),
    line INTEGER NOT NULL,
    method TEXT NOT NULL,
    amount REAL NOT NULL,
    reference TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (sale_id, line)
);
)SQL");
    });
}

// SQLite cannot add AUTOINCREMENT to an existing table, so the rows are copied into a new one that
// then takes the old name. Copying explicit ids also moves the AUTOINCREMENT counter: with ids 1,
// 2 and 5 copied, the next account gets 6.
void Storage::rebuildUsersWithUniqueIds() {
    auto db = pool_.acquire();
    {
        // sqlite_master keeps the text of the CREATE statement, which shows whether the table
        // already has AUTOINCREMENT. The block closes the query before the table is dropped, as
        // SQLite refuses DROP TABLE while a statement is still reading.
        auto query =
            db->prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'users'");
        // Also returns when there is no users table at all.
        if (!query.next() || query.text(0).find("AUTOINCREMENT") != std::string::npos)
            return;
    }
    // Databases made before account ids were kept unique: the users table is rebuilt with
    // AUTOINCREMENT (ids unchanged). Foreign keys are off while the old table goes.
    std::lock_guard lock(pool_.writeMutex());
    db->exec("PRAGMA foreign_keys = OFF");
    try {
        inTransaction(*db, [&] {
            db->exec(R"SQL(
CREATE TABLE users_upgraded (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    username TEXT NOT NULL UNIQUE,
    full_name TEXT,
    role TEXT NOT NULL CHECK (role IN ('administrator', 'cashier', 'viewer')),
    password_hash TEXT NOT NULL
);
INSERT INTO users_upgraded (id, username, full_name, role, password_hash)
    SELECT id, username, full_name, role, password_hash FROM users;
DROP TABLE users;
ALTER TABLE users_upgraded RENAME TO users;
)SQL");
        });
    } catch (...) {
        // The setting belongs to the connection, not to the database file. It is restored on
        // failure too, or later work on this pooled connection would run without foreign key
        // checks.
        db->exec("PRAGMA foreign_keys = ON");
        throw;
    }
    db->exec("PRAGMA foreign_keys = ON");
}

// Gives nullopt only when the key has no row; a stored empty string comes back as an empty string.
std::optional<std::string> Storage::setting(const std::string& key) {
    return read([&](Connection& db) -> std::optional<std::string> {
        auto query = db.prepare("SELECT value FROM settings WHERE key = ?");
        query.with(key);
        if (!query.next())
            return std::nullopt;
        return query.text(0);
    });
}

void Storage::setSetting(const std::string& key, const std::string& value) {
    write([&](Connection& db) {
        // The key is the primary key, so a second value for it replaces the first: after "a" is
        // set to "1" and then "2", one row with "2" is left.
        db.prepare("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)")
            .with(key, value)
            .run();
    });
}

} // namespace ostrel::server
