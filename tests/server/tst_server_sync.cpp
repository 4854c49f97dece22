// The offline sync: paging through the product feed, deciding pushed operations one by one (the
// till's receipt numbers among their checks), and never applying an accepted operation twice.

#include "https_api.h"
#include "stand_in_server.h"
#include "test_program.h"

#include <QtTest>
#include <thread>

// Drives one running server over HTTPS and judges it by its answers to pull and push and by the
// stock, version and sales it reports afterwards. QtTest runs the private slots in the order they
// are declared, so the server, client, token and counter are shared and the server's data grows
// from test to test. Push tests stay apart because they make their own products and take ids from
// a counter that only rises. The server must be up before connect() runs, and connect() must run
// again after a restart. The test with far-off sale times has to stay last.
class ServerSyncTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The page size is repeated as a plain 7 in the expected counts, the full-page check and
        // the page total below, so a change here must be made there too.
        QVERIFY(server.start({"--page-size", "7"}));
        connect();
    }

    // A small page size (7) puts page boundaries inside the seeded feed.
    void pullPaging_data() {
        QTest::addColumn<int>("fromEnd"); // start this many events before the last one
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasMore");
        QTest::newRow("exactly one page left") << 7 << 7 << false;
        QTest::newRow("one more than a page") << 8 << 7 << true;
        QTest::newRow("one event left") << 1 << 1 << false;
        QTest::newRow("at the end") << 0 << 0 << false;
        QTest::newRow("beyond the end") << -5 << 0 << false;
    }
    void pullPaging() {
        QFETCH(int, fromEnd);
        QFETCH(int, count);
        QFETCH(bool, hasMore);
        std::int64_t last = latestCursor();
        // The expected counts need consecutive cursors at the end of the feed. With fromEnd 8, the
        // events last - 7 to last remain, which is 8: the page takes 7 and has_more is true. With
        // -5 the request starts at last + 5, past everything.
        std::int64_t after = last - fromEnd;
        Reply reply = api->get("/api/v1/sync/pull?after=" + std::to_string(after), token);
        QCOMPARE(reply.status, 200);
        QCOMPARE(int(reply.json["events"].size()), count);
        QCOMPARE(reply.json["has_more"].get<bool>(), hasMore);
        // An empty page hands back the cursor it was asked for, so a client at or beyond the end
        // keeps its place instead of being sent back.
        QCOMPARE(reply.json["next_cursor"].get<std::int64_t>(),
                 count ? reply.json["events"].back()["cursor"].get<std::int64_t>() : after);
    }

    // Walking the whole feed page by page gives every event once, in cursor order.
    void pullWholeFeed() {
        // Cursor 0 stands before the first event; as previous also starts at 0, the first event's
        // cursor has to be above 0.
        std::int64_t cursor = 0;
        std::int64_t previous = 0;
        int pages = 0, events = 0;
        for (bool more = true; more; ++pages) {
            Json page = api->get("/api/v1/sync/pull?after=" + std::to_string(cursor), token).json;
            QVERIFY(page["events"].size() <= 7);
            for (const Json& event : page["events"]) {
                // previous is not reset between pages, so an event repeated at a page boundary
                // fails here as well as one out of order within a page.
                QVERIFY(event["cursor"].get<std::int64_t>() > previous);
                previous = event["cursor"];
                ++events;
            }
            more = page["has_more"];
            // A page that promises more must be full; a short page can only be the last one.
            QVERIFY(!more || page["events"].size() == 7);
            cursor = page["next_cursor"];
        }
        QCOMPARE(cursor, latestCursor());
        // A lower bound, so a longer feed passes too. It also rules out an empty feed, for which
        // the loop would still count one page while the formula below gives 0.
        QVERIFY(events >= 62);
        // Division rounded up: 62 events give 68 / 7 = 9 pages. 63 events also give 9, so a feed
        // that ends on a full page must not be followed by an empty one.
        QCOMPARE(pages, (events + 6) / 7);
    }

    // Each operation is decided on its own, answered in request order, and a rejected one
    // leaves no trace. "$P" is a fresh product with stock 10, "$Q" a second one.
    void pushDecisions_data() {
        // The operations are a JSON array kept as text, so rows can hold wrong types and exact
        // number forms; pushDecisions() fills in the placeholders. The two stocks are what the
        // products must have after the push.
        QTest::addColumn<QString>("operations");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<double>("stockP");
        QTest::addColumn<double>("stockQ");
        // $ID goes in as both the operation's id and the sale's external_id. The result is plain
        // text, which later rows alter with replace().
        auto sale = [](const char* items) {
            return QString(
                       R"({"operation_id":"$ID","operation_type":"sale.create","payload":{"external_id":"$ID",)"
                       R"("items":%1,"discount":0,"payment_method":"cash","client_created_at":"2026-05-01T09:30:00.125Z"},)"
                       R"("client_timestamp":"2026-05-01T09:30:00.125Z"})")
                .arg(items);
        };
        // Both values go in with one arg() call. The reason has spaces around it, and the accepted
        // rows show that this is no ground for refusal.
        auto adjust = [](const char* delta, const char* movement) {
            return QString(
                       R"({"operation_id":"$ID","operation_type":"inventory.adjust","payload":{"external_id":"$ID",)"
                       R"("product_id":"$P","quantity_delta":%1,"movement_type":"%2","reason":" delivery "},)"
                       R"("client_timestamp":"2026-05-01T09:30:00.125Z"})")
                .arg(delta, movement);
        };
        // Starting from 10 each, 2 units leave 8 of $P and 1 unit leaves 9 of $Q.
        QString twoLines = sale(
            R"([{"product_id":"$P","quantity":2.0,"unit_price":1500.0},{"product_id":"$Q","quantity":1.0,"unit_price":100.0}])");
        QTest::newRow("sale of two products")
            << "[" + twoLines + "]" << QStringList{"accepted"} << 8.0 << 9.0;
        QTest::newRow("stock received")
            << "[" + adjust("5.0", "received") + "]" << QStringList{"accepted"} << 15.0 << 10.0;
        // Stock may go negative: 10 - 12 = -2 is accepted and stored as it is, not cut off at 0.
        QTest::newRow("removal below zero")
            << "[" + adjust("-12.0", "removed") + "]" << QStringList{"accepted"} << -2.0 << 10.0;
        // Fractions of a unit count too: 10 - 10.5 = -0.5.
        QTest::newRow("sale below zero")
            << "[" + sale(R"([{"product_id":"$P","quantity":10.5,"unit_price":1.0}])") + "]"
            << QStringList{"accepted"} << -0.5 << 10.0;
        // The first line is valid by itself, so a server that applied lines as it read them would
        // leave $P at 8. The expected 10 shows that the whole sale is dropped.
        QTest::newRow("unknown product in second line applies nothing")
            << "[" +
                   sale(
                       R"([{"product_id":"$P","quantity":2.0,"unit_price":1.0},{"product_id":"nope","quantity":1.0,"unit_price":1.0}])") +
                   "]"
            << QStringList{"rejected"} << 10.0 << 10.0;
        QTest::newRow("unknown operation type")
            << R"([{"operation_id":"$ID","operation_type":"sale.refund","payload":{},"client_timestamp":"x"}])"
            << QStringList{"rejected"} << 10.0 << 10.0;
        // The payload is a JSON string that happens to contain an object, which does not count as
        // an object.
        QTest::newRow("payload as text")
            << R"([{"operation_id":"$ID","operation_type":"sale.create","payload":"{}","client_timestamp":"x"}])"
            << QStringList{"rejected"} << 10.0 << 10.0;
        QTest::newRow("sale without items")
            << "[" + sale("[]") + "]" << QStringList{"rejected"} << 10.0 << 10.0;
        // The text "2" is not converted to a number.
        QTest::newRow("quantity as text")
            << "[" + sale(R"([{"product_id":"$P","quantity":"2","unit_price":1.0}])") + "]"
            << QStringList{"rejected"} << 10.0 << 10.0;
        QTest::newRow("zero quantity")
            << "[" + sale(R"([{"product_id":"$P","quantity":0,"unit_price":1.0}])") + "]"
            << QStringList{"rejected"} << 10.0 << 10.0;
        // 1e300 is a valid JSON number and a finite double, so parsing lets it through and it
        // takes a range check to refuse it.
        QTest::newRow("absurd quantity")
            << "[" + sale(R"([{"product_id":"$P","quantity":1e300,"unit_price":1.0}])") + "]"
            << QStringList{"rejected"} << 10.0 << 10.0;
        QTest::newRow("zero adjustment")
            << "[" + adjust("0", "received") + "]" << QStringList{"rejected"} << 10.0 << 10.0;
        // The delta of 1 is fine, which leaves the movement type as the one thing wrong.
        QTest::newRow("bad movement type")
            << "[" + adjust("1", "stolen") + "]" << QStringList{"rejected"} << 10.0 << 10.0;
        QString noTime = sale(R"([{"product_id":"$P","quantity":1.0,"unit_price":1.0}])");
        // The match includes the key, so the sale's own time changes while client_timestamp stays
        // readable.
        noTime.replace(R"("client_created_at":"2026-05-01T09:30:00.125Z")",
                       R"("client_created_at":"yesterday")");
        QTest::newRow("unreadable sale time")
            << "[" + noTime + "]" << QStringList{"rejected"} << 10.0 << 10.0;
        // Impossible times are refused, never moved to another day.
        for (const char* impossible :
             {"2026-02-31T10:00:00Z", "2026-02-29T10:00:00Z", "2026-04-31T10:00:00Z",
              "2026-05-01T24:00:00Z", "2026-05-01T10:60:00Z", "2026-05-01T10:00:00+99:99",
              "2026-05-01T10:00:00+03:75", "0000-01-01T00:00:00Z", "0001-01-01T00:00:00+01:00",
              "9999-12-31T23:00:00-02:00"}) {
            // Some of these are real times that leave the years 1 to 9999 once turned into UTC:
            // 0001-01-01T00:00 at +01:00 is 23:00 on the last day of year 0, and 9999-12-31T23:00
            // at -02:00 is 01:00 in year 10000. 2026 is not a leap year, so it has no 29 February.
            QString timed = sale(R"([{"product_id":"$P","quantity":1.0,"unit_price":1.0}])");
            // The pattern with its closing brace occurs twice, at the end of the payload and at
            // the end of the operation, so client_created_at and client_timestamp both get the
            // impossible time.
            timed.replace("2026-05-01T09:30:00.125Z\"}", QString(impossible) + "\"}");
            QTest::addRow("sale time %s", impossible)
                << "[" + timed + "]" << QStringList{"rejected"} << 10.0 << 10.0;
        }
        auto saleWith = [&](const char* items, const char* extra) {
            // The trailing comma matters: it matches the sale's own discount, while an item's
            // discount that closes its object, as in the item discount row, is left alone.
            return "[" + sale(items).replace(R"("discount":0,)", extra) + "]";
        };
        // Two units at 500 make a subtotal of 1000, which the discount and tender rows below are
        // measured against.
        const char* line = R"([{"product_id":"$P","quantity":2.0,"unit_price":500.0}])";
        // One cent over the subtotal is already too much; the next row shows that a discount of
        // exactly 1000, leaving nothing to pay, is allowed.
        QTest::newRow("discount larger than the subtotal")
            << saleWith(line, R"("discount":1000.01,)") << QStringList{"rejected"} << 10.0 << 10.0;
        QTest::newRow("discount equal to the subtotal")
            << saleWith(line, R"("discount":1000,)") << QStringList{"accepted"} << 8.0 << 10.0;
        QTest::newRow("negative amount paid") << saleWith(line, R"("discount":0,"amount_paid":-5,)")
                                              << QStringList{"rejected"} << 10.0 << 10.0;
        // The sale's own discount is 0, so this needs a check per line: 6 is more than 1 x 5.
        QTest::newRow("item discount larger than the item")
            << saleWith(R"([{"product_id":"$P","quantity":1.0,"unit_price":5.0,"discount":6}])",
                        R"("discount":0,)")
            << QStringList{"rejected"} << 10.0 << 10.0;
        QTest::newRow("zero price")
            << saleWith(R"([{"product_id":"$P","quantity":1.0,"unit_price":0}])",
                        R"("discount":0,)")
            << QStringList{"accepted"} << 9.0 << 10.0;
        // Tenders of the 1000 the line comes to: they add up to the total (to the cent, or to the
        // total in whole units), name their method, and cash received covers the cash tender.
        auto withTenders = [&](const char* method, const char* payments) {
            // The payments text is inserted as raw members after the discount, so a row can add
            // cash_received behind the list.
            return "[" +
                   sale(line)
                       .replace(R"("payment_method":"cash")",
                                QStringLiteral(R"("payment_method":"%1")").arg(method))
                       .replace(R"("discount":0,)",
                                QStringLiteral(R"("discount":0,%1,)").arg(payments)) +
                   "]";
        };
        // 600 + 400 = 1000. The 500 received is less than the total but covers the 400 cash
        // tender, which is what it is compared with.
        QTest::newRow("split tenders adding up")
            << withTenders(
                   "split",
                   R"("payments":[{"method":"card","amount":600,"reference":"C-1"},)"
                   R"({"method":"cash","amount":400.0,"reference":""}],"cash_received":500)")
            << QStringList{"accepted"} << 8.0 << 10.0;
        QTest::newRow("tenders short of the total")
            << withTenders("split", R"("payments":[{"method":"card","amount":600},)"
                                    R"({"method":"mobile_money","amount":399}])")
            << QStringList{"rejected"} << 10.0 << 10.0;
        QTest::newRow("tenders above the total")
            << withTenders("card", R"("payments":[{"method":"card","amount":1001}])")
            << QStringList{"rejected"} << 10.0 << 10.0;
        // 1100 - 100 still adds up to 1000, so the sum alone would let this through and the sign
        // has to be checked for each tender.
        QTest::newRow("negative tender")
            << withTenders("split", R"("payments":[{"method":"card","amount":1100},)"
                                    R"({"method":"cash","amount":-100}])")
            << QStringList{"rejected"} << 10.0 << 10.0;
        // The sale and its tender name the same method and the amount is right, which leaves the
        // unknown method as the ground for refusal.
        QTest::newRow("unknown tender method")
            << withTenders("cheque", R"("payments":[{"method":"cheque","amount":1000}])")
            << QStringList{"rejected"} << 10.0 << 10.0;
        // The amount is right, but a single card tender has to be sent as "card"; "split" does not
        // fit one tender.
        QTest::newRow("one tender under another method")
            << withTenders("split", R"("payments":[{"method":"card","amount":1000}])")
            << QStringList{"rejected"} << 10.0 << 10.0;
        QTest::newRow("cash received below the cash tender")
            << withTenders("cash", R"("payments":[{"method":"cash","amount":1000}],)"
                                   R"("cash_received":999)")
            << QStringList{"rejected"} << 10.0 << 10.0;
        // A till's receipt number: its code, a hyphen, its running number. Anything else is
        // refused with the sale; null is no number (the server numbers the sale).
        auto withReceipt = [&](const char* value) {
            // The value goes in as raw JSON, quotes included, so rows can also send null, a number
            // or a list. It is read as UTF-8 because one row holds a superscript two.
            return "[" +
                   sale(line).replace(R"("discount":0,)", R"("discount":0,"receipt_number":)" +
                                                              QString::fromUtf8(value) + ",") +
                   "]";
        };
        QTest::newRow("till receipt number")
            << withReceipt(R"("PD7QM-000001")") << QStringList{"accepted"} << 8.0 << 10.0;
        QTest::newRow("null receipt number")
            << withReceipt("null") << QStringList{"accepted"} << 8.0 << 10.0;
        // Near misses of the accepted form, such as a lower-case code, a missing hyphen, a
        // 13-digit number or a superscript digit. The \n stays two characters in the raw string
        // and is a JSON escape, so the server sees a number with a line break at its end, which a
        // loosely anchored pattern could let through.
        for (const char* malformed :
             {R"("pd7qm-000002")", R"("R000002")", R"("PD7QM000002")", R"("PD7QMABCD-2")",
              R"("PD7QM-1234567890123")", R"("")", R"("PD7QM -000002")", R"("PD7QM-000002\n")",
              R"("PD7QM-00000²")", "2", "[]"}) {
            QTest::addRow("receipt number %s", malformed)
                << withReceipt(malformed) << QStringList{"rejected"} << 10.0 << 10.0;
        }
        // The suffixes are added while $ID is still a placeholder, giving ids such as op-5-a.
        // Neither the refused adjustment nor the entry that is no object stops the last sale: $P
        // ends at 10 - 1 = 9 and $Q at 10 - 4 = 6.
        QTest::newRow("mixed batch keeps request order")
            << "[" + adjust("-1.0", "removed").replace("$ID", "$ID-a") + "," +
                   adjust("0", "received").replace("$ID", "$ID-b") + "," +
                   R"("not an operation",)" +
                   sale(R"([{"product_id":"$Q","quantity":4.0,"unit_price":1.0}])")
                       .replace("$ID", "$ID-c") +
                   "]"
            << QStringList{"accepted", "rejected", "rejected", "accepted"} << 9.0 << 6.0;
    }
    void pushDecisions() {
        QFETCH(QString, operations);
        QFETCH(QStringList, statuses);
        QFETCH(double, stockP);
        QFETCH(double, stockQ);
        // Fresh products for each row, so the expected stocks do not depend on the rows before.
        std::string p = newProduct(), q = newProduct();
        std::string id = "op-" + std::to_string(++counter);
        operations.replace("$P", QString::fromStdString(p))
            .replace("$Q", QString::fromStdString(q))
            .replace("$ID", QString::fromStdString(id));
        // Sent as text rather than as a Json value, so the server gets the numbers exactly as the
        // row spells them.
        Reply reply = api->send("POST", "/api/v1/sync/push",
                                R"({"operations":)" + operations.toStdString() + "}", token);
        // The request succeeds even when its operations are refused; the decisions are in the
        // results.
        QCOMPARE(reply.status, 200);
        const Json& results = reply.json["results"];
        // Checked before the loop, since QCOMPARE leaves the function on failure and the loop
        // indexes results by the expected count.
        QCOMPARE(int(results.size()), statuses.size());
        Json sent = Json::parse(operations.toStdString());
        for (int i = 0; i < statuses.size(); ++i) {
            QCOMPARE(QString::fromStdString(results[i]["status"]), statuses[i]);
            // The entry that is a bare string has no operation_id to compare, so just its status
            // and error are checked.
            if (sent[i].is_object())
                QCOMPARE(results[i]["operation_id"], sent[i]["operation_id"]);
            // A refusal must come with some text; its wording is left open.
            if (statuses[i] != "accepted")
                QVERIFY(results[i]["error"].is_string() &&
                        !results[i]["error"].get<std::string>().empty());
        }
        QCOMPARE(stock(p), stockP);
        QCOMPARE(stock(q), stockQ);
    }

    // An accepted operation is applied exactly once, however often and however it comes again.
    void idempotentPush_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("twice in one batch") << "batch";
        QTest::newRow("in two batches") << "two batches";
        QTest::newRow("in two concurrent pushes") << "concurrent";
        QTest::newRow("again after a restart") << "restart";
        QTest::newRow("same sale under a new operation id") << "new id";
    }
    // Sends one sale again in the way the row names, then checks that every copy was answered as
    // accepted but that stock, version and the list of sales show it once.
    void idempotentPush() {
        QFETCH(QString, how);
        std::string product = newProduct();
        std::string id = "idem-" + std::to_string(++counter);
        // A price of its own per row tells this row's sale apart in /sales.
        double price = 1000 + counter;
        Json operation = saleOperation(id, product, 3, price);
        operation["payload"]["client_created_at"] = QDateTime::currentDateTimeUtc()
                                                        .toString(Qt::ISODateWithMs)
                                                        .toStdString(); // among the newest 100
        // The till's number, kept however often the sale comes.
        const std::string receiptNumber = "IDEM-" + std::to_string(counter);
        operation["payload"]["receipt_number"] = receiptNumber;
        Json once = {{"operations", {operation}}};
        std::vector<Reply> replies;

        if (how == "batch") {
            // Both copies are in one request, so the second must be recognised before the first
            // push has been answered.
            replies.push_back(
                api->post("/api/v1/sync/push", {{"operations", {operation, operation}}}, token));
        } else if (how == "two batches") {
            replies.push_back(api->post("/api/v1/sync/push", once, token));
            replies.push_back(api->post("/api/v1/sync/push", once, token));
        } else if (how == "concurrent") {
            // Many identical pushes at once from separate connections.
            std::vector<Reply> concurrent(6);
            // The six replies exist before any thread starts and the vector is not resized, so
            // each thread can write to its own element without a lock. Together they push 12
            // copies.
            std::vector<std::thread> threads;
            for (auto& reply : concurrent)
                threads.emplace_back([&, port = server.port()] {
                    // A client per thread; the shared one is not used while the threads run.
                    HttpsApi own(port);
                    reply = own.post("/api/v1/sync/push", {{"operations", {operation, operation}}},
                                     token);
                });
            // Joining comes before the replies are read, and a thread still joinable when it is
            // destroyed would end the program.
            for (auto& thread : threads)
                thread.join();
            replies = concurrent;
        } else if (how == "restart") {
            replies.push_back(api->post("/api/v1/sync/push", once, token));
            QVERIFY(server.restart());
            // The port is read again and a new login made for the restarted server. The second
            // push then shows that the accepted operation was remembered across the restart.
            connect();
            replies.push_back(api->post("/api/v1/sync/push", once, token));
        } else if (how == "new id") {
            replies.push_back(api->post("/api/v1/sync/push", once, token));
            Json again = operation;
            // Just the operation id differs, so the server has to know the sale by its payload.
            again["operation_id"] = id + "-retry";
            replies.push_back(api->post("/api/v1/sync/push", {{"operations", {again}}}, token));
        }

        for (const Reply& reply : replies) {
            QCOMPARE(reply.status, 200);
            // A repeat is answered like the first push, not with an error.
            for (const Json& result : reply.json["results"])
                QCOMPARE(result["status"], "accepted");
        }
        // 10 - 3 = 7; applied twice it would be 4.
        QCOMPARE(stock(product), 7.0);
        // Catches a second write that happens to leave the stock right: one sale takes the new
        // product's version to 2, another write would take it further.
        QCOMPARE(api->get("/api/v1/products/" + product, token).json["version"], 2);
        int salesOfProduct = 0;
        for (const Json& sale : api->get("/api/v1/sales", token).json) {
            // With the counter at 40 the price is 1040 and the total 3120. These are whole
            // numbers, so comparing doubles for equality is exact.
            if (sale["total"] == 3 * price) {
                ++salesOfProduct;
                QCOMPARE(sale["receipt_number"], receiptNumber);
            }
        }
        QCOMPARE(salesOfProduct, 1);
        // The answers would not show a repeat that was mistaken for a different sale with the same
        // receipt number, so the log is checked for it.
        QVERIFY(!server.log().contains("held by another sale"));
    }

    // Sale times far from today are kept exactly (normalised to UTC), not wrapped around. Last,
    // since these sales then head the list of sales.
    void distantSaleTimesKeptExactly() {
        std::string product = newProduct();
        Json operations = Json::array();
        // Pairs of the time sent and the time expected back. 02:00 at +03:00 is 23:00 UTC on the
        // day before, which falls in the year 8999. A 64-bit count of nanoseconds since 1970 ends
        // in 2262 and could hold neither.
        const char* times[][2] = {{"9999-12-31T23:59:59.999Z", "9999-12-31T23:59:59.999Z"},
                                  {"9000-01-01T02:00:00+03:00", "8999-12-31T23:00:00.000Z"}};
        for (auto& time : times) {
            Json operation = saleOperation("far-" + std::string(time[0]), product, 1, 10);
            operation["payload"]["client_created_at"] = time[0];
            operations.push_back(operation);
        }
        Reply reply = api->post("/api/v1/sync/push", {{"operations", operations}}, token);
        QCOMPARE(reply.status, 200);
        for (const Json& result : reply.json["results"])
            QCOMPARE(result["status"], "accepted");
        Json sales = api->get("/api/v1/sales", token).json;
        // The list starts with the latest sale, so the year 9999 comes first and 8999 second,
        // whatever the earlier tests have sold.
        QCOMPARE(sales[0]["created_at"], times[0][1]);
        QCOMPARE(sales[1]["created_at"], times[1][1]);
    }

    void cleanupTestCase() {
        // The client is let go before the server it talks to is stopped.
        api.reset();
        QVERIFY(server.stop());
    }

private:
    // Replaces client and token together. The port is taken from the server at each call, so this
    // also serves after a restart.
    void connect() {
        api = std::make_unique<HttpsApi>(server.port());
        token = api->login("cashier", "cashier123");
        QVERIFY(!token.empty());
    }

    // Walks the feed from the start on each call, so it includes events that earlier tests have
    // added.
    std::int64_t latestCursor() {
        // Pages until the end; next_cursor of the last page is the newest event.
        std::int64_t cursor = 0;
        for (bool more = true; more;) {
            Json page = api->get("/api/v1/sync/pull?after=" + std::to_string(cursor), token).json;
            cursor = page["next_cursor"];
            more = page["has_more"];
        }
        return cursor;
    }

    // The counter keeps the product code unique. A refused creation gives an empty id rather than
    // a failure at this point.
    std::string newProduct() {
        Reply reply = api->post("/api/v1/products",
                                newProductBody("SYNC-" + std::to_string(++counter)), token);
        return reply.status == 201 ? reply.json["id"].get<std::string>() : std::string();
    }

    // Asks the server each time, so a test sees the stored stock and not what a push reply claims.
    double stock(const std::string& productId) {
        return api->get("/api/v1/products/" + productId, token)
            .json["stock_quantity"]
            .get<double>();
    }

    // Declared before the client, so it is destroyed after it.
    StandInServer server;
    std::unique_ptr<HttpsApi> api;
    std::string token;
    // One counter feeds product codes, operation ids, receipt numbers and the prices that identify
    // a sale. It must never be reset, or rows would meet each other's data on the server.
    int counter = 0;
};

OSTREL_TEST_GUILESS_MAIN(ServerSyncTest)
#include "tst_server_sync.moc"
