#pragma once

#include "features/shifts/shift_state.h"
#include "run_task.h"
#include "services/local_database.h"
#include "services/local_database_sql.h"

#include <QTemporaryDir>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

// A shift page's state on a fresh database file, and the till's journals written as the counter
// writes them: sales and returns in the sales journal, no-sale openings in the drawer journal.
struct ShiftFixture {
    using Json = nlohmann::ordered_json;
    using Clock = std::chrono::system_clock;

    ShiftFixture() : database(folder.path()) {
        state.setDatabase(&database);
        runTask(state.reloadAsync());
    }

    // A sales journal row made now (or `at`), with the payload as the counter queued it.
    void journal(const std::string& id, const std::string& kind, double total, const Json& payload,
                 Clock::time_point at = Clock::now()) {
        execute({"INSERT INTO sale_journal (id, kind, receipt_number, created_at, cashier, total, "
                 "original_id, payload) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 {id, kind, "K7QM2-000001", localsql::formatTimestamp(at), "cashier", total,
                  kind == "return" ? Json("s1") : Json(nullptr), payload.dump()}});
    }
    void noSaleOpening(Clock::time_point at = Clock::now()) {
        execute({"INSERT INTO drawer_journal (opened_at, user_name, reason) VALUES (?, ?, ?)",
                 {localsql::formatTimestamp(at), "cashier", "no sale"}});
    }

    void execute(SqlStatement statement) {
        DatabaseWorker* worker = runTask(database.instance());
        runTask(worker->run([statement](SqliteConnection& c) { c.execute(statement); }));
    }
    std::vector<Json> query(const std::string& sql) {
        DatabaseWorker* worker = runTask(database.instance());
        return runTask(worker->run([sql](SqliteConnection& c) { return c.query({sql, {}}); }));
    }

    QTemporaryDir folder;
    LocalDatabase database;
    ShiftState state;
};
