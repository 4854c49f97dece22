// Many tills syncing at once: 8 concurrent clients push 500 sales each. Every sale must be
// applied exactly once, every stock figure must come out exact, and nothing may fail with 5xx.

#include "https_api.h"
#include "stand_in_server.h"
#include "test_program.h"

#include <QtTest>
#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Starts one server, creates four products and lets eight threads push 4,000 sales over separate
// connections, then checks the result through stock figures, sale ids and the sync feed. The
// newest sale id and the feed cursor are read before the threads start, so that only the load's
// own changes are measured. The workers merely count outcomes; the assertions run after all of
// them have joined. At the end every sale is pushed again under its old id, which must change
// nothing.
constexpr int clients = 8;
constexpr int salesPerClient = 500;
constexpr int batchSize = 50;
constexpr int productCount = 4;
constexpr double loadOpeningStock = 1000;

// Sale i of client c: one unit of one product and two of the next. Dated in the future so the
// load's sales are the newest that /sales lists.
Json loadSale(int c, int i, const std::vector<std::string>& products) {
    // The id depends on c and i alone, so building a sale a second time gives the same id; the
    // repeated push at the end of the test relies on that.
    std::string id = "load-" + std::to_string(c) + "-" + std::to_string(i);
    Json operation = saleOperation(id, products[(c + i) % productCount], 1, 500);
    // The first line is worth 500 and this one 2 x 250, so each sale totals 1000. The modulo wraps
    // round: when the first product is number 3, the second is number 0.
    operation["payload"]["items"].push_back({{"product_id", products[(c + i + 1) % productCount]},
                                             {"quantity", 2.0},
                                             {"unit_price", 250.0}});
    operation["payload"]["client_created_at"] = "2099-01-01T00:00:00.000Z";
    return operation;
}

std::int64_t newestSaleId(HttpsApi& api, const std::string& token) {
    // The maximum is taken so that the order of the list does not matter; an empty list gives 0.
    std::int64_t newest = 0;
    for (const Json& sale : api.get("/api/v1/sales", token).json)
        newest = std::max(newest, sale["id"].get<std::int64_t>());
    return newest;
}

} // namespace

class ServerLoadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(server.start()); }

    void concurrentSales() {
        HttpsApi api(server.port());
        std::string token = api.login("cashier", "cashier123");
        std::vector<std::string> products;
        for (int p = 0; p < productCount; ++p)
            products.push_back(api.post("/api/v1/products",
                                        newProductBody("LOAD-" + std::to_string(p), loadOpeningStock),
                                        token)
                                   .json["id"]);
        std::int64_t saleIdBefore = newestSaleId(api, token);
        // Events already in the feed must not be counted later, so the cursor is first moved past
        // them, page by page.
        std::int64_t cursorBefore = api.get("/api/v1/sync/pull?after=0", token).json["next_cursor"];
        while (true) { // to the end of the feed
            Json page =
                api.get("/api/v1/sync/pull?after=" + std::to_string(cursorBefore), token).json;
            cursorBefore = page["next_cursor"];
            if (!page["has_more"])
                break;
        }

        std::atomic<int> accepted{0}, otherStatus{0}, serverErrors{0}, failedRequests{0};
        // Sized before the threads start: each thread appends to its own inner vector, which needs
        // no lock as long as the outer one is not resized.
        std::vector<std::vector<qint64>> latencies(clients);
        QElapsedTimer timer;
        timer.start();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                HttpsApi own(server.port());
                for (int first = 0; first < salesPerClient; first += batchSize) {
                    Json operations = Json::array();
                    for (int i = first; i < first + batchSize; ++i)
                        operations.push_back(loadSale(c, i, products));
                    QElapsedTimer pushTimer;
                    pushTimer.start();
                    Reply reply =
                        own.post("/api/v1/sync/push", {{"operations", operations}}, token);
                    latencies[c].push_back(pushTimer.elapsed());
                    if (reply.status == 0)
                        ++failedRequests;
                    else if (reply.status >= 500)
                        ++serverErrors;
                    // A 4xx reply raises neither counter above and its results are skipped, but
                    // the test still fails, because accepted then stays below 4,000.
                    if (reply.status != 200)
                        continue;
                    // On this first push a result marked as a duplicate counts as otherStatus even
                    // if accepted. A missing duplicate field reads as false.
                    for (const Json& result : reply.json["results"])
                        (result["status"] == "accepted" && result.value("duplicate", false) == false
                             ? accepted
                             : otherStatus)++;
                }
            });
        for (auto& thread : threads)
            thread.join();
        double seconds = timer.elapsed() / 1000.0;

        std::vector<qint64> all;
        for (const auto& list : latencies)
            all.insert(all.end(), list.begin(), list.end());
        // The percentiles index into sorted values: with 8 x 10 = 80 pushes the median is element
        // 40 and p95 element 76.
        std::sort(all.begin(), all.end());
        qInfo(
            "load: %d clients x %d sales in batches of %d: %.2f s, %.0f operations/s, push latency "
            "median %lld ms, p95 %lld ms",
            clients, salesPerClient, batchSize, seconds, clients * salesPerClient / seconds,
            all[all.size() / 2], all[all.size() * 95 / 100]);

        QCOMPARE(failedRequests.load(), 0);
        QCOMPARE(serverErrors.load(), 0);
        QCOMPARE(otherStatus.load(), 0);
        QCOMPARE(accepted.load(), clients * salesPerClient);

        // Each sale line moved stock once: sale i of client c sells 1 of product (c+i)%4 and 2 of
        // product (c+i+1)%4.
        std::vector<double> sold(productCount, 0);
        // Every client names each product 125 times in a first line and 125 times in a second, so
        // each product loses 8 x (125 + 250) = 3,000 units. The expected stock is therefore 1,000
        // - 3,000 = -2,000: sales have to be accepted beyond the stock at hand.
        for (int c = 0; c < clients; ++c)
            for (int i = 0; i < salesPerClient; ++i) {
                sold[(c + i) % productCount] += 1;
                sold[(c + i + 1) % productCount] += 2;
            }
        auto checkStock = [&] {
            for (int p = 0; p < productCount; ++p) {
                Json product = api.get("/api/v1/products/" + products[p], token).json;
                QCOMPARE(product["stock_quantity"].get<double>(), loadOpeningStock - sold[p]);
            }
        };
        checkStock();

        // Sale ids are handed out in order without gaps: exactly one new sale per operation.
        QCOMPARE(newestSaleId(api, token) - saleIdBefore, std::int64_t(clients * salesPerClient));
        for (const Json& sale : api.get("/api/v1/sales", token).json)
            QCOMPARE(sale["total"].get<double>(), 1000.0);

        // The feed holds exactly one stock event per sale line, in a gap-free cursor order.
        int events = 0;
        std::int64_t cursor = cursorBefore;
        for (bool more = true; more;) {
            Json page = api.get("/api/v1/sync/pull?after=" + std::to_string(cursor), token).json;
            // The comparison adds 1 or 0, so events with another action are passed over.
            for (const Json& event : page["events"])
                events += event["action"] == "updated";
            cursor = page["next_cursor"];
            more = page["has_more"];
        }
        QCOMPARE(events, clients * salesPerClient * 2);

        // Everything again, as after a lost reply: all accepted, nothing applied.
        for (int c = 0; c < clients; ++c) {
            // All 500 sales of a client go into one push here, so recognising a repeat must depend
            // on the operation id and not on the batch it first came in.
            Json operations = Json::array();
            for (int i = 0; i < salesPerClient; ++i)
                operations.push_back(loadSale(c, i, products));
            Reply reply = api.post("/api/v1/sync/push", {{"operations", operations}}, token);
            QCOMPARE(reply.status, 200);
            for (const Json& result : reply.json["results"])
                QCOMPARE(result["status"], "accepted");
        }
        checkStock();
        QCOMPARE(newestSaleId(api, token) - saleIdBefore, std::int64_t(clients * salesPerClient));
    }

    void cleanupTestCase() { QVERIFY(server.stop()); }

private:
    StandInServer server;
};

OSTREL_TEST_GUILESS_MAIN(ServerLoadTest)
#include "tst_server_load.moc"
