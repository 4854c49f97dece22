// Stock area figures at 50,000 products (45,000 active): a keystroke with a selective search text
// until the list model holds the matches, clearing the search until every active product is back,
// and a filter change; each beside the raw SQLite query for the same text in the same run.
#include "bench_support.h"
#include "features/inventory/inventory_page_state.h"
#include "run_task.h"
#include "services/local_database.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Sets the search text and runs the event loop until the area has read and shown the result.
void searchAndWait(InventoryPageState& state, const QString& text) {
    if (text == state.searchText()) {
        return; // no change, no read
    }
    QEventLoop loop;
    QObject::connect(&state, &InventoryPageState::productsLoaded, &loop, &QEventLoop::quit);
    state.setSearchText(text);
    loop.exec();
}

// The same SELECT the area's read runs, straight on a second connection: every row stepped and
// every column read, nothing built.
double rawQueryMs(sqlite3* db, const QString& search, size_t& rows) {
    const QString trimmed = search.trimmed();
    const char* sql = trimmed.isEmpty()
                          ? "SELECT * FROM products WHERE is_active = 1 ORDER BY name"
                          : "SELECT * FROM products WHERE is_active = 1 AND "
                            "(name LIKE ?1 OR sku LIKE ?1 OR barcode LIKE ?1) ORDER BY name";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    const QByteArray pattern = ("%" + trimmed + "%").toUtf8();
    const double ms = medianMs(15, [&] {
        sqlite3_reset(statement);
        if (!trimmed.isEmpty()) {
            sqlite3_bind_text(statement, 1, pattern.constData(), int(pattern.size()),
                              SQLITE_TRANSIENT);
        }
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                if (sqlite3_column_type(statement, column) == SQLITE_TEXT) {
                    sqlite3_column_text(statement, column);
                    sqlite3_column_bytes(statement, column);
                } else {
                    sqlite3_column_double(statement, column);
                }
            }
            ++rows;
        }
    });
    sqlite3_finalize(statement);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    {
        DatabaseBatch batch;
        for (int n = 0; n < count; ++n) {
            batch.upsertProduct(benchProduct(n));
        }
        runTask(database.transaction(std::move(batch)));
    }
    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(database.filePath()).constData(), &raw, SQLITE_OPEN_READONLY,
                    nullptr);
    sqlite3_exec(raw, "PRAGMA cache_size = -32000", nullptr, nullptr, nullptr);

    InventoryPageState state;
    state.setDatabase(&database);
    {
        QEventLoop loop; // the first read: every active product
        QObject::connect(&state, &InventoryPageState::productsLoaded, &loop, &QEventLoop::quit);
        state.start();
        loop.exec();
    }
    const size_t all = state.products().size();

    // A keystroke: two selective texts in turn, so every step changes the text.
    const QString texts[] = {QStringLiteral("6000000012"), QStringLiteral("6000000013")};
    int turn = 0;
    const double keystroke = medianMs(15, [&] { searchAndWait(state, texts[turn++ % 2]); });
    const size_t matches = state.products().size();
    size_t rawMatches = 0;
    const double keystrokeRaw = rawQueryMs(raw, texts[0], rawMatches);

    // Clearing: from the selective text back to every active product (only the clear is timed).
    std::vector<double> clears;
    for (int run = 0; run < 9; ++run) {
        searchAndWait(state, texts[0]);
        clears.push_back(medianMs(1, [&] { searchAndWait(state, QString()); }));
    }
    std::sort(clears.begin(), clears.end());
    const double clear = clears[clears.size() / 2];
    size_t rawAll = 0;
    const double clearRaw = rawQueryMs(raw, QString(), rawAll);

    // A filter change over the whole list, each step of all -> low -> out -> healthy -> all.
    using Filter = InventoryPageState::StockFilter;
    const Filter cycle[] = {Filter::low, Filter::out, Filter::healthy, Filter::all};
    double worstFilter = 0;
    const char* worstName = "";
    const char* names[] = {"low", "out", "healthy", "all"};
    std::vector<std::vector<double>> steps(4);
    for (int run = 0; run < 15; ++run) {
        for (int step = 0; step < 4; ++step) {
            steps[size_t(step)].push_back(medianMs(1, [&] { state.setFilter(cycle[step]); }));
        }
    }
    for (int step = 0; step < 4; ++step) {
        auto& times = steps[size_t(step)];
        std::sort(times.begin(), times.end());
        if (times[times.size() / 2] > worstFilter) {
            worstFilter = times[times.size() / 2];
            worstName = names[step];
        }
    }

    std::printf("stock area, %d products (%zu active), medians:\n", count, all);
    std::printf("  keystroke, selective text (%zu matches): %.1f ms; raw query %.1f ms (%zu rows); "
                "ratio %.1f  [goal <= 50 ms]\n",
                matches, keystroke, keystrokeRaw, rawMatches, keystroke / keystrokeRaw);
    std::printf("  clearing the search (%zu products back): %.1f ms; raw query %.1f ms (%zu rows); "
                "ratio %.1f  [goal <= 150 ms]\n",
                state.products().size(), clear, clearRaw, rawAll, clear / clearRaw);
    std::printf("  filter change over %zu products, slowest step (to %s): %.2f ms  "
                "[goal <= 16 ms]\n",
                all, worstName, worstFilter);
    std::printf("  peak memory %.0f MiB\n", peakMemoryMiB());
    sqlite3_close(raw);
    return 0;
}
