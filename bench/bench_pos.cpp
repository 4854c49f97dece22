// Sell area figures at 50,000 active products, each beside a raw SQLite baseline measured in the
// same run: reading the product list, a checkout until the model shows the lowered stock, the
// durable write of a 20-line sale (cash, and split tenders with discounts beside it), and the
// look-up of a scanned code.
#include "bench_support.h"
#include "features/pos/cash_sale.h"
#include "features/pos/pos_page_state.h"
#include "features/pos/sale_figures.h"
#include "features/pos/sale_payload.h"
#include "kit/snack_bar.h"
#include "run_task.h"
#include "services/local_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

using Json = nlohmann::ordered_json;

namespace {

constexpr int productCount = 50000;

void fill(LocalDatabase& db) {
    DatabaseBatch batch;
    for (int n = 0; n < productCount; ++n) {
        Json product = benchProduct(n);
        product["is_active"] = true;
        product["stock_quantity"] = 1e6;
        batch.upsertProduct(product);
    }
    runTask(db.transaction(std::move(batch)));
}

// A second connection to the same file, set up like the app's, for the baselines.
struct RawConnection {
    explicit RawConnection(const QString& path) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db,
                     "PRAGMA synchronous = FULL; PRAGMA cache_size = -32000; "
                     "PRAGMA temp_store = MEMORY",
                     nullptr, nullptr, nullptr);
    }
    ~RawConnection() { sqlite3_close_v2(db); }
    sqlite3* db = nullptr;
};

// Every active product, every column read, in name order: the least any listing can do.
size_t rawRead(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM products WHERE is_active = 1 ORDER BY name", -1,
                       &statement, nullptr);
    size_t rows = 0;
    size_t bytes = 0;
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c : {0, 1, 2, 3, 10}) {
            sqlite3_column_text(statement, c);
            bytes += size_t(sqlite3_column_bytes(statement, c));
        }
        for (int c : {4, 5, 6, 7}) {
            sum += sqlite3_column_double(statement, c);
        }
        sum += double(sqlite3_column_int64(statement, 8) + sqlite3_column_int64(statement, 9));
    }
    sqlite3_finalize(statement);
    return rows + (sum < 0 ? bytes : 0);
}

// The same writes as a sale of `lines` with its receipt number reserved first, without the app's
// layers.
void rawSale(sqlite3* db, const std::vector<cashsale::Line>& lines) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::string payload = cashsale::payload(id, QStringLiteral("K7QM2-000123"), lines,
                                                  std::chrono::system_clock::now())
                                    .dump();
    // The receipt number's reservation, committed on its own: the till code and the running
    // number read, the number raised.
    sqlite3_exec(
        db,
        "BEGIN IMMEDIATE; "
        "SELECT value FROM settings WHERE key = 'receipt_till_code'; "
        "SELECT value FROM settings WHERE key = 'raw_receipt_sequence'; "
        "INSERT OR REPLACE INTO settings (key, value) VALUES ('raw_receipt_sequence', "
        "COALESCE((SELECT value + 1 FROM settings WHERE key = 'raw_receipt_sequence'), 1)); "
        "COMMIT",
        nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO outbox (operation_id, operation_type, payload_json, "
                       "client_timestamp, attempts) VALUES (?, 'sale.create', ?, ?, 0)",
                       -1, &insert, nullptr);
    const std::string operationId = id.toStdString();
    sqlite3_bind_text(insert, 1, operationId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, payload.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, "2024-05-01T09:30:00.000001Z", -1, SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_finalize(insert);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE products SET stock_quantity = stock_quantity + ?, "
                       "version = version + 1 WHERE id = ?",
                       -1, &update, nullptr);
    for (const cashsale::Line& line : lines) {
        const std::string productId = line.productId.toStdString();
        sqlite3_bind_double(update, 1, -line.quantity);
        sqlite3_bind_text(update, 2, productId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(update);
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// The look-up of a scanned code as the app's statement does it, every column of the row read.
size_t rawCodeLookup(sqlite3* db, const std::string& code) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM products WHERE is_active = 1 AND (barcode = ? OR sku = ?) "
                       "ORDER BY barcode IS NOT ?, name, id LIMIT 1",
                       -1, &statement, nullptr);
    for (int i = 1; i <= 3; ++i) {
        sqlite3_bind_text(statement, i, code.c_str(), -1, SQLITE_TRANSIENT);
    }
    size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < 11; ++c) {
            sqlite3_column_text(statement, c);
            bytes += size_t(sqlite3_column_bytes(statement, c));
        }
    }
    sqlite3_finalize(statement);
    return bytes;
}

void report(const char* what, double figure, double baseline, const char* goal) {
    std::printf("%-58s %8.2f ms   raw SQLite %8.2f ms   ratio %5.2f   goal %s\n", what, figure,
                baseline, figure / baseline, goal);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    LocalDatabase db(dir.path());
    fill(db);
    RawConnection raw(db.filePath());
    constexpr int runs = 15;

    // 1. The product list.
    // Raw and typed reads alternate, so a change in the machine's load hits both alike.
    size_t typedRows = 0;
    size_t rawRows = 0;
    std::vector<double> rawTimes;
    std::vector<double> typedTimes;
    for (int run = 0; run < runs; ++run) {
        rawTimes.push_back(medianMs(1, [&] { rawRows = rawRead(raw.db); }));
        typedTimes.push_back(medianMs(1, [&] { typedRows = runTask(db.productRows()).size(); }));
    }
    std::sort(rawTimes.begin(), rawTimes.end());
    std::sort(typedTimes.begin(), typedTimes.end());
    const double rawList = rawTimes[rawTimes.size() / 2];
    const double typedList = typedTimes[typedTimes.size() / 2];
    const double mapList = medianMs(5, [&] { runTask(db.products()); });
    std::printf("%zu active products (raw read found %zu); the JSON map form takes %.1f ms\n",
                typedRows, rawRows, mapList);
    report("read all active products (productRows)", typedList, rawList,
           "<= 1.3x raw and <= 67 ms");

    // 2. Checkout pressed -> the model shows the lowered stock (the sale written, the sold rows
    // read back and replaced in place), and -> the whole list read again and compared.
    PosPageState state;
    state.setDatabase(&db);
    runTask(state.load());
    QSignalSpy resets(state.products(), &QAbstractItemModel::modelReset);
    ProductListModel* model = state.products();
    std::vector<double> shown;
    std::vector<double> reloaded;
    for (int run = 0; run < runs; ++run) {
        const int row = (run * 997) % model->count();
        const double before = model->at(row).stockQuantity;
        QElapsedTimer timer;
        double shownAt = -1;
        const auto watch =
            QObject::connect(model, &QAbstractItemModel::dataChanged,
                             [&](const QModelIndex& first, const QModelIndex& last) {
                                 if (shownAt < 0 && first.row() <= row && row <= last.row() &&
                                     model->at(row).stockQuantity == before - 1) {
                                     shownAt = double(timer.nsecsElapsed()) / 1e6;
                                 }
                             });
        state.addToCart(model->at(row).id);
        timer.start();
        runTask(state.checkoutAsync());
        reloaded.push_back(double(timer.nsecsElapsed()) / 1e6);
        QObject::disconnect(watch);
        if (shownAt < 0) {
            std::printf("the model does not show the lowered stock\n");
            return 1;
        }
        shown.push_back(shownAt);
    }
    std::sort(shown.begin(), shown.end());
    std::sort(reloaded.begin(), reloaded.end());
    report("checkout press to lowered stock in the model", shown[shown.size() / 2], rawList,
           "<= 100 ms");
    std::printf("    then the whole list read again and compared: %.2f ms after the press; model "
                "resets during %d checkouts: %lld (baseline: the raw read alone)\n",
                reloaded[reloaded.size() / 2], runs, qlonglong(resets.count()));

    // 3. A 20-line sale written durably (WAL, synchronous FULL), without the re-read.
    auto twentyLines = [&](int round) {
        std::vector<cashsale::Line> lines;
        for (int line = 0; line < 20; ++line) {
            const ProductRow& p = model->at((round * 20 + line) * 113 % model->count());
            lines.push_back({p.id, 1, p.sellingPrice});
        }
        return lines;
    };
    int round = 0;
    const double rawWrite = medianMs(51, [&] { rawSale(raw.db, twentyLines(round++)); });
    const double write = medianMs(51, [&] {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const std::vector<cashsale::Line> lines = twentyLines(round++);
        const auto now = std::chrono::system_clock::now();
        const QString number = runTask(db.reserveReceiptNumber());
        runTask(db.transaction(cashsale::batch(id, number, lines, now)));
    });
    report("20-line checkout written (number and sale, durable)", write, rawWrite, "<= 10 ms");
    // 3b. The same 20 lines with a discount on every other line and on the sale, paid by card,
    // mobile money and cash: figures, tenders and payload made and written durably. The cash
    // checkout is timed again in the same loop, turn about, as its baseline.
    auto splitSale = [&](const std::vector<cashsale::Line>& lines) {
        std::vector<salefigures::LineInput> inputs;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            inputs.push_back({lines[n].quantity, lines[n].unitPrice,
                              n % 2 ? Discount{Discount::Kind::Percent, 5} : Discount{}});
        }
        const salefigures::Figures figures = salefigures::of(inputs, {Discount::Kind::Amount, 100});
        salepayload::Sale sale;
        sale.saleId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        for (std::size_t n = 0; n < lines.size(); ++n) {
            sale.lines.push_back({lines[n].productId, lines[n].quantity, lines[n].unitPrice,
                                  figures.lines[n].discount});
        }
        sale.discount = figures.saleDiscount;
        sale.settlement = tenders::settle(figures.total, {{"card", figures.total / 2, "C-1"},
                                                          {"mobile_money", 1000, "MP-1"},
                                                          {"cash", figures.total, {}}});
        sale.discountGivenBy = QStringLiteral("cashier");
        sale.createdAt = std::chrono::system_clock::now();
        sale.receiptNumber = runTask(db.reserveReceiptNumber());
        runTask(db.transaction(salepayload::batch(sale)));
    };
    std::vector<double> cashTimes;
    std::vector<double> splitTimes;
    for (int n = 0; n < 51; ++n) {
        cashTimes.push_back(medianMs(1, [&] {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const std::vector<cashsale::Line> lines = twentyLines(round++);
            const auto now = std::chrono::system_clock::now();
            const QString number = runTask(db.reserveReceiptNumber());
            runTask(db.transaction(cashsale::batch(id, number, lines, now)));
        }));
        splitTimes.push_back(medianMs(1, [&] { splitSale(twentyLines(round++)); }));
    }
    const double cashCheckout = median(cashTimes);
    std::printf("%-58s %8.2f ms   cash checkout %8.2f ms   ratio %5.2f   goal <= 1.2x cash\n",
                "20-line split-tender checkout with discounts, durable", median(splitTimes),
                cashCheckout, median(splitTimes) / cashCheckout);
    const double reservation = medianMs(51, [&] { runTask(db.reserveReceiptNumber()); });
    std::printf("    of which the receipt number's own transaction: %.2f ms\n", reservation);

    // 4. A scanned code looked up (no index on barcode or sku: a scan of the table), for a
    // barcode, a SKU and an unknown code; raw and app look-ups alternate.
    struct Code {
        const char* what;
        std::string code;
    };
    const std::vector<Code> codes = {
        {"scanned barcode looked up (productWithCode)", std::to_string(600000000000LL + 31337)},
        {"scanned SKU looked up (productWithCode)", "SKU-40001"},
        {"unknown code looked up (productWithCode)", "0000000000000"}};
    for (const Code& code : codes) {
        const QString text = QString::fromStdString(code.code);
        std::vector<double> rawTimes;
        std::vector<double> appTimes;
        bool found = false;
        for (int run = 0; run < 31; ++run) {
            rawTimes.push_back(medianMs(1, [&] { rawCodeLookup(raw.db, code.code); }));
            appTimes.push_back(
                medianMs(1, [&] { found = runTask(db.productWithCode(text)).has_value(); }));
        }
        std::sort(rawTimes.begin(), rawTimes.end());
        std::sort(appTimes.begin(), appTimes.end());
        report(code.what, appTimes[appTimes.size() / 2], rawTimes[rawTimes.size() / 2], "<= 20 ms");
        std::printf("    found: %s\n", found ? "yes" : "no");
    }
    // The whole scan at the counter: look-up and one unit into the cart.
    SnackBar::instance()->dismiss();
    const double scan = medianMs(31, [&] {
        runTask(state.scanAsync(QString::fromStdString(codes.front().code)));
        state.lower(QStringLiteral("bench-31337"));
    });
    std::printf("%-58s %8.2f ms   goal <= 20 ms\n", "scan to the unit in the cart (PosPageState)",
                scan);
    return 0;
}
