/*
 * Creates the table of closed shifts and reads the latest closes back as JSON. The rows come from
 * applyShiftClose, so the table must exist before the first close is applied, and the column names
 * must stay in step between the two.
 */
#include "storage/storage.h"

namespace ostrel::server {

// Can run again on a database that has the table: IF NOT EXISTS then leaves it as it is, so a
// column added to this text does not reach an existing table. UNIQUE on external_id backs the
// lookup applyShiftClose makes before its insert.
void Storage::createShiftTable(Connection& db) {
    std::lock_guard lock(pool_.writeMutex());
    db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS shift_closes (
    id INTEGER PRIMARY KEY,
    external_id TEXT NOT NULL UNIQUE,
    opened_at TEXT NOT NULL,
    closed_at TEXT NOT NULL,
    opened_by TEXT NOT NULL,
    closed_by TEXT NOT NULL,
    opening_float REAL NOT NULL,
    counted_cash REAL NOT NULL,
    expected_cash REAL NOT NULL,
    difference REAL NOT NULL,
    payload TEXT NOT NULL,
    recorded_at TEXT NOT NULL,
    user_id INTEGER REFERENCES users(id)
);
CREATE INDEX IF NOT EXISTS shift_closes_by_time ON shift_closes (closed_at);
)SQL");
}

Json Storage::recentShiftCloses(int limit) {
    return read([&](Connection& db) {
        Json list = Json::array();
        auto query = db.prepare("SELECT external_id, opened_at, closed_at, opened_by, closed_by, "
                                "opening_float, counted_cash, expected_cash, difference, payload, "
                                "recorded_at FROM shift_closes ORDER BY closed_at DESC, id DESC "
                                "LIMIT ?");
        query.with(static_cast<std::int64_t>(limit));
        while (query.next()) {
            // With exceptions turned off, text that is not JSON gives a discarded value, which is
            // not an object. Such a row is listed with empty figures and does not fail the whole
            // list.
            const Json payload = Json::parse(query.text(9), nullptr, false);
            const auto figures = payload.is_object() ? payload.find("figures") : payload.end();
            list.push_back({{"external_id", query.text(0)},
                            {"opened_at", query.text(1)},
                            {"closed_at", query.text(2)},
                            {"opened_by", query.text(3)},
                            {"closed_by", query.text(4)},
                            {"opening_float", query.real(5)},
                            {"counted_cash", query.real(6)},
                            {"expected_cash", query.real(7)},
                            {"difference", query.real(8)},
                            {"figures", figures != payload.end() ? *figures : Json::object()},
                            {"recorded_at", query.text(10)}});
        }
        return list;
    });
}

} // namespace ostrel::server
