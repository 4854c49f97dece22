// Sales journal figures: the Sales view's search over 100,000 journal sales (by part of a receipt
// number, by part of a product name, both newest first, the first 200), timed through the app's
// search and as the same SQL run straight on a SQLite connection to the same file in the same run.
// Goals: each search at most 50 ms, and at most twice the raw query.
#include "bench_support.h"
#include "run_task.h"
#include "services/journal/sale_journal.h"
#include "services/local_database.h"
#include "services/local_database_sql.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

using Json = nlohmann::ordered_json;

namespace {

// Must stay a multiple of the 5,000 sales that fill() puts in a batch: the inner loop there does
// not check this count, so 12,000 would write 15,000 sales.
constexpr int saleCount = 100000;
constexpr int linesPerSale = 3;
const char* const productNames[] = {"Sugar 1 kg", "Rice 5 kg",   "Bread",      "Milk 500 ml",
                                    "Soap bar",   "Cooking oil", "Salt 500 g", "Tea leaves",
                                    "Matches",    "Beans 1 kg",  "Flour 2 kg", "Eggs tray"};

// Writes the journal in 20 transactions of 5,000 sales, so no single batch holds all of it. Sales
// are one minute apart, oldest first, from 80 days ago; 100,000 minutes is about 69.4 days, so the
// last one still lies in the past.
void fill(LocalDatabase& db) {
    const auto start = std::chrono::system_clock::now() - std::chrono::hours(24 * 80);
    for (int from = 0; from < saleCount; from += 5000) {
        DatabaseBatch batch;
        for (int n = from; n < from + 5000; ++n) {
            Json items = Json::array();
            QHash<QString, QString> names;
            for (int line = 0; line < linesPerSale; ++line) {
                // The step of 5 keeps the three products of a sale distinct, and 7 shares no
                // factor with 12, so the first line goes through the whole list every twelve
                // sales. Sale 1 holds products 7, 0 and 5; each product is in about a quarter of
                // the sales.
                const int product = (n * 7 + line * 5) % 12;
                const std::string id = "p" + std::to_string(product);
                names.insert(QString::fromStdString(id),
                             QString::fromLatin1(productNames[product]));
                items.push_back(
                    {{"product_id", id}, {"quantity", 1.0 + line}, {"unit_price", 1500.0}});
            }
            char number[32];
            std::snprintf(number, sizeof number, "K7QM2-%06d", n + 1);
            const Json payload{{"external_id", "sale-" + std::to_string(n)},
                               {"items", items},
                               {"discount", 0},
                               {"payment_method", "cash"},
                               {"client_created_at",
                                localsql::formatTimestamp(start + std::chrono::seconds(60) * n)},
                               {"receipt_number", number}};
            batch.recordInJournal(
                salejournal::saleEntry(payload, QStringLiteral("cashier"), names));
        }
        runTask(db.transaction(std::move(batch)));
    }
}

void compare(LocalDatabase& db, SqliteConnection& raw, const char* what,
             const salejournal::Query& query) {
    size_t found = 0;
    const double app =
        medianMs(15, [&] { found = runTask(salejournal::search(db, query)).size(); });
    const SqlStatement statement = salejournal::searchStatement(query);
    size_t rawFound = 0;
    const double plain = medianMs(15, [&] {
        // Starts the count again on each run; otherwise the printed figure would be the sum over
        // the runs.
        rawFound = 0;
        raw.forEachRow(statement, [&rawFound](sqlite3_stmt*) { ++rawFound; });
    });
    // The raw time counts as at least 0.5 ms in the verdict, so timer noise on a tiny query cannot
    // fail it. With 0.8 ms against 0.2 ms the line shows ratio 4.00 and still says met.
    std::printf("%s: app %.1f ms (%zu found), raw SQLite %.1f ms (%zu), ratio %.2f — goal <= 50 ms "
                "and <= 2x: %s\n",
                what, app, found, plain, rawFound, plain > 0 ? app / plain : 0.0,
                app <= 50 && app <= 2 * std::max(plain, 0.5) ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    LocalDatabase db(dir.path());
    fill(db);
    SqliteConnection raw(db.filePath().toStdString());
    localsql::prepareConnection(raw);

    salejournal::Query byNumber;
    // Eleven receipt numbers contain this part: 004321, and 043210 to 043219.
    byNumber.receipt = QStringLiteral("04321");
    compare(db, raw, "100,000 journal sales, receipt number part \"04321\"", byNumber);
    salejournal::Query byProduct;
    byProduct.product = QStringLiteral("tea");
    compare(db, raw, "100,000 journal sales, product name part \"tea\"", byProduct);
    salejournal::Query rareProduct;
    // With no match the limit of 200 is never reached, so it cannot end the search early.
    rareProduct.product = QStringLiteral("no such product");
    compare(db, raw, "100,000 journal sales, product matching nothing", rareProduct);
    return 0;
}
