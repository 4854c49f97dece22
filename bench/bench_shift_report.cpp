// The Z report of a busy shift: 2,000 sales (a fifth of them split between cash and card, every
// tenth paid by mobile money, each with three lines) and 40 returns in the sales journal, 30 cash
// movements and 12 no-sale openings. Measures the report as taken on screen (journal read,
// payloads parsed, arithmetic) and as printed (laid out and encoded for the printer), median of 21,
// and one close (report read, kept on the shift, queued, durable).
#include "bench_support.h"
#include "run_task.h"
#include "services/local_database.h"
#include "services/local_database_sql.h"
#include "services/receipt_printer/escpos_encoder.h"
#include "services/receipts/shift_report_content.h"
#include "services/shifts/shift_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::system_clock;

constexpr int saleCount = 2000;
constexpr int returnCount = 40;
constexpr int runs = 21;

// Builds one sale as a payload. The cases come from n: multiples of 5 are split (400 of 2,000), n
// ending in 3 is mobile money (200), and the other 1,400 stay plain cash. The two tests cannot
// both hold, since a number ending in 3 is no multiple of 5.
Json salePayload(int n, double total) {
    Json items = Json::array();
    for (int line = 0; line < 3; ++line) {
        // Three consecutive ids per sale, wrapping at 500: sale 166 gets products 498, 499 and 0.
        // Each line has a third of the total as its price, so the lines add up to it before any
        // discount.
        items.push_back({{"product_id", "product-" + std::to_string((n * 3 + line) % 500)},
                         {"quantity", 1.0},
                         {"unit_price", total / 3}});
    }
    Json payload = {{"external_id", "sale-" + std::to_string(n)},
                    {"items", std::move(items)},
                    {"discount", n % 7 == 0 ? 500 : 0},
                    {"payment_method", "cash"},
                    {"client_created_at", "2026-12-17T09:00:00.001Z"},
                    {"receipt_number", "K7QM2-" + std::to_string(100000 + n)}};
    // Only split and mobile money sales get a payments list and a cash_received value; a plain
    // cash sale has just its payment_method, so the report has to cope with both shapes.
    if (n % 5 == 0) {
        payload["payment_method"] = "split";
        payload["payments"] = {{{"method", "cash"}, {"amount", total / 2}, {"reference", ""}},
                               {{"method", "card"}, {"amount", total / 2}, {"reference", "4471"}}};
        payload["cash_received"] = total / 2;
    } else if (n % 10 == 3) {
        payload["payment_method"] = "mobile_money";
        payload["payments"] = {
            {{"method", "mobile_money"}, {"amount", total}, {"reference", "MM"}}};
        payload["cash_received"] = 0;
    }
    return payload;
}

// Needs the shift already open: the rows are stamped from the present moment on, and the movements
// are recorded under the shift's id. Sales, returns and drawer openings are inserted straight into
// their tables, while the movements go through the shift store.
void fillShift(LocalDatabase& db, const shifts::OpenShift& shift) {
    std::vector<SqlStatement> inserts;
    const auto start = Clock::now();
    // One loop makes both kinds: n from 0 to 1999 is a sale, 2000 to 2039 a return, which keeps
    // ids and receipt numbers unique across them.
    for (int n = 0; n < saleCount + returnCount; ++n) {
        const bool isReturn = n >= saleCount;
        // Totals run from 3000 to 27000 in steps of 1500; sale 18 gets 4500. A return ignores this
        // and uses 1500.
        const double total = 3000 + (n % 17) * 1500;
        const Json payload =
            isReturn
                ? Json{{"external_id", "return-" + std::to_string(n)},
                       {"refund_total", 1500},
                       {"payments", {{{"method", "cash"}, {"amount", 1500}, {"reference", ""}}}}}
                : salePayload(n, total);
        // A return's total is negative in the row, though the refund_total in its payload is
        // positive. Rows are 7 microseconds apart, so the last is stamped about 14.3 ms after the
        // first and the whole shift fits just after its opening.
        inserts.push_back({"INSERT INTO sale_journal (id, kind, receipt_number, created_at, "
                           "cashier, total, original_id, payload) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                           {"op-" + std::to_string(n), isReturn ? "return" : "sale",
                            "K7QM2-" + std::to_string(100000 + n),
                            localsql::formatTimestamp(start + std::chrono::microseconds(n * 7 + 1)),
                            "cashier", isReturn ? -1500.0 : total,
                            isReturn ? Json("sale-1") : Json(nullptr), payload.dump()}});
    }
    for (int n = 0; n < 12; ++n) {
        inserts.push_back(
            {"INSERT INTO drawer_journal (opened_at, user_name, reason) VALUES (?, ?, ?)",
             {localsql::formatTimestamp(start + std::chrono::microseconds(n * 11 + 3)), "cashier",
              "no sale"}});
    }
    DatabaseWorker* worker = runTask(db.instance());
    // All 2,052 inserts share one transaction, which avoids a commit for each row.
    runTask(worker->run([inserts](SqliteConnection& c) { c.executeInTransaction(inserts); }));
    // Even n pays in and odd n pays out: 15,210 in against 15,225 out, a net of -15 in the drawer.
    for (int n = 0; n < 30; ++n) {
        runTask(shifts::recordMovement(
            db, shift.id,
            n % 2 ? shifts::CashMovement::Kind::PayOut : shifts::CashMovement::Kind::PayIn,
            1000 + n, QStringLiteral("Float top-up"), QStringLiteral("cashier")));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    LocalDatabase db(dir.path());
    const shifts::OpenShift shift =
        runTask(shifts::openShift(db, QStringLiteral("cashier"), 200000));
    fillShift(db, shift);

    shifts::ShiftFigures figures;
    // Each run reads the journal again up to a fresh timestamp, so the median covers the database
    // read as well as the arithmetic. The last run's figures are kept for the summary and the exit
    // code.
    const double onScreen = medianMs(runs, [&] {
        const shifts::ReportInput input =
            runTask(shifts::reportInput(db, shift, localsql::nextOperationTimestamp()));
        figures = shifts::computeFigures(input);
    });
    const PrinterProfile profile = PrinterProfile::paper80mm();
    QByteArray bytes;
    // Repeats the read and the figures instead of reusing those above, so this median is the full
    // time to a printable report, not just the added layout and encoding.
    const double printed = medianMs(runs, [&] {
        const shifts::ReportInput input =
            runTask(shifts::reportInput(db, shift, localsql::nextOperationTimestamp()));
        receipts::ShiftReport report;
        report.final = true;
        report.figures = shifts::computeFigures(input);
        bytes = encodeEscPos(receipts::shiftReportDocument(report), profile);
    });
    // Timed once and last, because closing ends the open shift that the earlier measurements
    // report on.
    QElapsedTimer close;
    close.start();
    const shifts::ClosedShift closed =
        runTask(shifts::closeShift(db, shift, QStringLiteral("cashier"), 250000));
    const double closeMs = double(close.nsecsElapsed()) / 1e6;

    std::printf("shift of %d sales, %d returns: %d sales counted, expected cash %.0f\n", saleCount,
                returnCount, figures.saleCount, figures.expectedCash);
    std::printf(
        "X/Z report on screen (read, parse, figures), median of %d: %.1f ms (goal <= 100)\n", runs,
        onScreen);
    std::printf("Z report printed (+ layout, ESC/POS, %lld bytes), median of %d: %.1f ms\n",
                static_cast<long long>(bytes.size()), runs, printed);
    std::printf("close (report, kept on the shift, queued, durable), one run: %.1f ms; "
                "difference %.0f\n",
                closeMs, closed.figures.difference.value_or(0));
    // The exit code checks the data, not the speed: it fails when the report did not count exactly
    // 2,000 sales, for example if returns were counted too. A missed time goal shows only in the
    // printed lines.
    return figures.saleCount == saleCount ? 0 : 1;
}
