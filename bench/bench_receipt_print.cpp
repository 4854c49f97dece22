// The receipt at the counter: from the checkout press to the last byte of a 20-line receipt
// received by a network printer listening on loopback, beside the checkout's own durable write
// (press to committed) measured in the same runs.
#include "bench_support.h"
#include "fake_receipt_printer.h"
#include "features/pos/pos_page_state.h"
#include "features/pos/till_printer.h"
#include "run_task.h"
#include "services/local_database.h"
#include "services/platform/preferences.h"
#include "services/receipts/receipt_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

constexpr int productCount = 1000;
constexpr int linesPerSale = 20;
constexpr int runs = 31;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    LocalDatabase db(dir.path());
    DatabaseBatch fill;
    for (int n = 0; n < productCount; ++n) {
        nlohmann::ordered_json product = benchProduct(n);
        product["is_active"] = true;
        product["stock_quantity"] = 1e6;
        fill.upsertProduct(product);
    }
    runTask(db.transaction(std::move(fill)));

    // The printer runs on a thread of its own, as a real one would be a machine of its own: the
    // counter's event loop never delays its reading. It notes when each job's connection closes,
    // right after its last byte.
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> lastByteAt{-1};
    std::atomic<int> jobs{0};
    std::atomic<quint16> port{0};
    QThread printerThread;
    FakeReceiptPrinter* printer = nullptr;
    QObject::connect(&printerThread, &QThread::started, [&] {
        printer = new FakeReceiptPrinter;
        QObject::connect(printer, &FakeReceiptPrinter::jobReceived, [&](const QByteArray&) {
            lastByteAt = clock.nsecsElapsed();
            ++jobs;
        });
        port = printer->port();
    });
    QObject::connect(&printerThread, &QThread::finished, [&] { delete printer; });
    printerThread.start();
    while (port == 0) {
        QThread::msleep(1);
    }

    Preferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
    ReceiptSettings settings(&preferences);
    settings.setConnectionKind(ReceiptSettings::ConnectionKind::Network);
    settings.setAddress(QStringLiteral("127.0.0.1:%1").arg(port.load()));
    settings.setShopName(QStringLiteral("Bench Shop"));
    TillPrinter till;
    till.setSettings(&settings);
    till.setDatabase(&db);
    till.setCashierName(QStringLiteral("bench"));

    PosPageState state;
    state.setDatabase(&db);
    state.setTill(&till);
    runTask(state.load());
    qint64 committedAt = -1;
    QObject::connect(&till, &TillPrinter::lastReceiptChanged,
                     [&] { committedAt = clock.nsecsElapsed(); });

    std::vector<double> printed;
    std::vector<double> committed;
    for (int run = 0; run < runs; ++run) {
        for (int line = 0; line < linesPerSale; ++line) {
            state.addToCart(
                state.products()->at((run * linesPerSale + line) * 37 % productCount).id);
        }
        state.setCashReceived(QStringLiteral("1000000"));
        const int jobsBefore = jobs;
        const qint64 pressedAt = clock.nsecsElapsed();
        runTask(state.checkoutAsync());
        while (jobs == jobsBefore) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        printed.push_back(double(lastByteAt - pressedAt) / 1e6);
        committed.push_back(double(committedAt - pressedAt) / 1e6);
    }
    printerThread.quit();
    printerThread.wait();

    std::printf("%-58s %8.2f ms   goal <= 50 ms\n",
                "checkout press to the receipt's last byte at the printer", median(printed));
    std::printf("%-58s %8.2f ms   (the same %d checkouts)\n",
                "checkout press to the sale committed", median(committed), runs);
    std::printf("    slowest of %d: printed %.2f ms, committed %.2f ms\n", runs,
                *std::max_element(printed.begin(), printed.end()),
                *std::max_element(committed.begin(), committed.end()));
    return 0;
}
