// The dashboard's refresh at 50,000 products without the network: reading the active products and
// the outbox count, and applying them (low-stock count, the cards and lists the view shows), beside
// a raw SQLite read of the same rows over a connection of its own, in the same run.
//
//   bench_dashboard [products]      (default 50000; one in ten is inactive)
#include "bench_support.h"
#include "features/dashboard/dashboard_page_state.h"
#include "run_task.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>

namespace {

void fill(LocalDatabase& db, int count) {
    for (int from = 0; from < count; from += 10000) {
        DatabaseBatch batch;
        for (int n = from; n < std::min(count, from + 10000); ++n) {
            batch.upsertProduct(benchProduct(n));
        }
        runTask(db.transaction(std::move(batch)));
    }
}

// Steps through the rows the dashboard reads, touching every column, and counts the outbox:
// the least any reader of these rows can do.
size_t rawRead(sqlite3* db) {
    size_t rows = 0;
    size_t bytes = 0;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM products WHERE is_active = 1 ORDER BY name", -1,
                       &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            if (sqlite3_column_type(statement, column) == SQLITE_TEXT) {
                sqlite3_column_text(statement, column);
                bytes += size_t(sqlite3_column_bytes(statement, column));
            } else {
                bytes += sqlite3_column_double(statement, column) > 0 ? 1 : 0;
            }
        }
    }
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM outbox", -1, &statement, nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return rows + (bytes == 0 ? 1 : 0);
}

// CPU time of the whole process (UI thread and database worker), in milliseconds: a figure that
// other programs on the machine disturb far less than the wall clock.
double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    QTemporaryDir dir;
    LocalDatabase db(dir.path());
    fill(db, count);

    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(db.filePath().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(db.filePath()));
        return 1;
    }
    size_t rawRows = 0;
    std::vector<double> rawCpu;
    const double rawMs = medianMs(9, [&] {
        const double start = processCpuMs();
        rawRows = rawRead(raw);
        rawCpu.push_back(processCpuMs() - start);
    });

    DashboardPageState state;
    state.setDatabase(&db);
    const DashboardPageState::ServerPart noServer{QStringLiteral("Ostrel Retail user"),
                                                  nlohmann::ordered_json::array()};
    std::vector<double> applyMs;
    std::vector<double> refreshCpu;
    const double refreshMs = medianMs(9, [&] {
        const double start = processCpuMs();
        DashboardPageState::LocalPart local = runTask(state.readLocalPart(db));
        QElapsedTimer timer;
        timer.start();
        state.apply(std::move(local), noServer);
        applyMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        refreshCpu.push_back(processCpuMs() - start);
    });
    sqlite3_close(raw);

    std::printf("%d products (%lld active, %d low)\n", count, (long long)state.activeProductCount(),
                state.lowStockCount());
    std::printf("raw SQLite read of the same rows + outbox count: %.1f ms wall, %.1f ms CPU "
                "(medians of 9, %zu rows)\n",
                rawMs, median(rawCpu), rawRows);
    std::printf("dashboard refresh, local part (no network): %.1f ms wall, %.1f ms CPU (medians of "
                "9); of which applying on the UI thread %.1f ms wall\n",
                refreshMs, median(refreshCpu), median(applyMs));
    std::printf("ratio dashboard / raw: %.2f wall, %.2f CPU\n", refreshMs / rawMs,
                median(refreshCpu) / median(rawCpu));
    return 0;
}
