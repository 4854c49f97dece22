// What the client relies on: every endpoint's reply keys and JSON types, and the values the
// server computes (product records, sale totals and receipt numbers, document numbers and totals,
// print links, update offers).

#include "https_api.h"
#include "stand_in_server.h"
#include "test_program.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <map>
#include <set>

namespace {

// Checks a value against the type names used in the replyShapes rows. A number may be whole or
// fractional, but an integer must be written without a fraction, so 5 passes and 5.0 does not. A
// name not listed here gives false, so a misspelt row fails instead of passing.
bool hasType(const Json& value, const QString& type) {
    if (type == "string")
        return value.is_string();
    if (type == "string|null")
        return value.is_string() || value.is_null();
    if (type == "number")
        return value.is_number();
    if (type == "integer")
        return value.is_number_integer();
    if (type == "boolean")
        return value.is_boolean();
    if (type == "array")
        return value.is_array();
    if (type == "object")
        return value.is_object();
    return false;
}

// The order of the checks matters: a text that parses as a date is not empty, so back() has a
// character to look at. The Z is checked separately because Qt also accepts a time without a zone,
// which it reads as local time.
bool isIsoUtc(const Json& value) {
    return value.is_string() &&
           QDateTime::fromString(QString::fromStdString(value), Qt::ISODateWithMs).isValid() &&
           value.get<std::string>().back() == 'Z';
}

// The date in local time, used both as the issue date of new documents and for comparing with the
// newest sale, whose UTC time is converted to local time first.
QString today() {
    return QDateTime::currentDateTime().date().toString(Qt::ISODate);
}

} // namespace

// One server and its data are shared by most of these tests, which run in declaration order, so
// products, sales and documents made by one are still there for the next. Hence the SKUs and
// operation ids differ from test to test, and seededDemoShop has to stand before the tests that
// push future-dated sales. printLinkHost and updateOfferedOnlyWithItsInstaller start servers of
// their own.
class ServerContractTest : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the tests that follow, so they can take a running server
    // and an admin token for granted.
    void initTestCase() {
        QVERIFY(server.start());
        api = std::make_unique<HttpsApi>(server.port());
        admin = api->login("admin", "admin123");
        QVERIFY(!admin.empty());
    }

    // Makes one row per endpoint and key, named for example "login access_token", so a wrong key
    // is reported on its own. The endpoint names are not paths but the labels fetchSample()
    // understands.
    void replyShapes_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("type");
        auto rows = [](const char* endpoint,
                       std::initializer_list<std::pair<const char*, const char*>> keys) {
            for (auto [key, type] : keys)
                QTest::addRow("%s %s", endpoint, key) << endpoint << key << type;
        };
        rows("login", {{"access_token", "string"}});
        rows("users/me", {{"id", "integer"},
                          {"username", "string"},
                          {"full_name", "string|null"},
                          {"role", "string"}});
        rows("sale", {{"created_at", "string"},
                      {"total", "number"},
                      {"receipt_number", "string|null"},
                      {"payment_method", "string|null"}});
        rows("pull", {{"events", "array"}, {"next_cursor", "integer"}, {"has_more", "boolean"}});
        rows("event", {{"cursor", "integer"},
                       {"entity_type", "string"},
                       {"action", "string"},
                       {"payload", "object"}});
        rows("product", {{"id", "string"},
                         {"name", "string"},
                         {"sku", "string"},
                         {"barcode", "string|null"},
                         {"selling_price", "number"},
                         {"cost_price", "number"},
                         {"stock_quantity", "number"},
                         {"low_stock_level", "number"},
                         {"is_active", "boolean"},
                         {"version", "integer"},
                         {"updated_at", "string"}});
        rows("push", {{"results", "array"}});
        rows("push result", {{"operation_id", "string"}, {"status", "string"}});
        rows("document type",
             {{"value", "string"}, {"label", "string"}, {"counterparty_label", "string"}});
        rows("document summary", {{"id", "integer"},
                                  {"document_type", "string"},
                                  {"document_type_label", "string"},
                                  {"document_number", "string"},
                                  {"status", "string"},
                                  {"counterparty_name", "string"},
                                  {"issue_date", "string"},
                                  {"total", "number"}});
        rows("document", {{"id", "integer"},
                          {"document_type_label", "string"},
                          {"document_number", "string"},
                          {"status", "string"},
                          {"counterparty_name", "string"},
                          {"counterparty_phone", "string|null"},
                          {"counterparty_email", "string|null"},
                          {"issue_date", "string"},
                          {"due_date", "string|null"},
                          {"items", "array"},
                          {"subtotal", "number"},
                          {"discount", "number"},
                          {"tax", "number"},
                          {"total", "number"},
                          {"notes", "string"}});
        rows("document item", {{"description", "string"},
                               {"quantity", "number"},
                               {"unit_price", "number"},
                               {"line_total", "number"}});
        rows("print access", {{"print_url", "string"}});
        rows("no update", {{"update_available", "boolean"}});
        rows("update", {{"update_available", "boolean"},
                        {"version", "string"},
                        {"build_number", "integer"},
                        {"download_url", "string"},
                        {"release_notes", "string|null"},
                        {"mandatory", "boolean"}});
    }
    void replyShapes() {
        QFETCH(QString, endpoint);
        QFETCH(QString, key);
        QFETCH(QString, type);
        const Json& object = sample(endpoint);
        QVERIFY2(object.is_object(),
                 qPrintable(endpoint + ": " + QString::fromStdString(object.dump())));
        // Must come before the type check: on a const object, operator[] requires the key to be
        // there.
        QVERIFY2(object.contains(key.toStdString()), qPrintable(key));
        QVERIFY2(hasType(object[key.toStdString()], type),
                 qPrintable(QString::fromStdString(object[key.toStdString()].dump())));
    }

    // The demo data: a shop with everyday products (some low, some out of stock), a month of
    // sales up to today, and documents of several types and statuses.
    void seededDemoShop() {
        Json pull = api->get("/api/v1/sync/pull?after=0", admin).json;
        int products = 0, low = 0, out = 0;
        for (const Json& event : pull["events"]) {
            const Json& p = event["payload"];
            ++products;
            // A comparison adds 0 or 1. The two counts overlap: a product with stock 0 and a
            // low-stock level of 5 adds to both.
            low += p["stock_quantity"].get<double>() <= p["low_stock_level"].get<double>();
            out += p["stock_quantity"].get<double>() <= 0;
        }
        QVERIFY(products >= 50);
        QVERIFY(low >= 3 && out >= 1);

        Json sales = api->get("/api/v1/sales", admin).json;
        QCOMPARE(sales.size(), 100u);
        QString newest = QString::fromStdString(sales[0]["created_at"]);
        // A seeded sale dated in the future would stay above a sale made now in a list that runs
        // from newest to oldest.
        QVERIFY(QDateTime::fromString(newest, Qt::ISODateWithMs) <=
                QDateTime::currentDateTimeUtc());
        QCOMPARE(QDateTime::fromString(newest, Qt::ISODateWithMs)
                     .toLocalTime()
                     .date()
                     .toString(Qt::ISODate),
                 today());
        // Timestamps of the same ISO form in UTC sort as text in the order of time, so comparing
        // strings is enough. Equal times are allowed.
        for (std::size_t i = 1; i < sales.size(); ++i)
            QVERIFY(sales[i - 1]["created_at"].get<std::string>() >=
                    sales[i]["created_at"].get<std::string>());

        Json documents = api->get("/api/v1/documents", admin).json;
        // Sets keep a value once, so their sizes are the numbers of different types and statuses,
        // however many documents share them.
        std::set<std::string> types, statuses;
        for (const Json& d : documents) {
            types.insert(d["document_type"]);
            statuses.insert(d["status"]);
        }
        QVERIFY(documents.size() >= 10);
        QVERIFY(types.size() >= 5 && statuses.size() >= 4);
    }

    void createProduct() {
        Json body = newProductBody("CP-1", 12.5, 2500);
        // The blanks on both sides must be gone from the stored barcode, while the digits stay a
        // string.
        body["barcode"] = "  6001234567890 ";
        Reply reply = api->post("/api/v1/products", body, admin);
        QCOMPARE(reply.status, 201);
        const Json& product = reply.json;
        QCOMPARE(product["name"], body["name"]);
        QCOMPARE(product["sku"], "CP-1");
        QCOMPARE(product["barcode"], "6001234567890");
        QCOMPARE(product["selling_price"].get<double>(), 2500.0);
        QCOMPARE(product["stock_quantity"].get<double>(), 12.5);
        QCOMPARE(product["is_active"], true);
        // A new product starts at version 1; saleTotals builds on this when it checks the version
        // after a sale.
        QCOMPARE(product["version"], 1);
        QVERIFY(isIsoUtc(product["updated_at"]));

        // The feed carries the same record as a "created" event.
        Json pull = api->get("/api/v1/sync/pull?after=0", admin).json;
        // The last event is the one just created because this test is the one writing to the
        // server at the time and the feed is expected to fit into one reply. Comparing the payload
        // with the reply checks all fields at once, version and time included.
        const Json& last = pull["events"].back();
        QCOMPARE(last["action"], "created");
        QCOMPARE(last["entity_type"], "product");
        QCOMPARE(last["payload"], product);
    }

    // A pushed sale shows first in /sales with the total the server computed.
    void saleTotals() {
        std::string productId =
            api->post("/api/v1/products", newProductBody("ST-1", 50, 1250), admin).json["id"];
        Json operation = saleOperation("sale-totals-1", productId, 3, 1250);
        // A second line for the same product with a fractional quantity, so total and stock are
        // tested with two lines acting on one record.
        operation["payload"]["items"].push_back(
            {{"product_id", productId}, {"quantity", 0.5}, {"unit_price", 1000.0}});
        operation["payload"]["discount"] = 250;
        // Dated a minute ahead so that this sale sorts before those already there and can be read
        // as the first entry.
        operation["payload"]["client_created_at"] =
            QDateTime::currentDateTimeUtc().addSecs(60).toString(Qt::ISODateWithMs).toStdString();
        Reply push = api->post("/api/v1/sync/push", {{"operations", {operation}}}, admin);
        QCOMPARE(push.json["results"][0]["status"], "accepted");

        Json newest = api->get("/api/v1/sales", admin).json[0];
        // Lines of 3750 and 500 less the discount of 250 give 4000.
        QCOMPARE(newest["total"].get<double>(), 3 * 1250.0 + 500 - 250);
        QCOMPARE(newest["payment_method"], "cash");
        QCOMPARE(newest["created_at"], operation["payload"]["client_created_at"]);
        QVERIFY(QString::fromStdString(newest["receipt_number"]).size() > 0);
        Json product = api->get("/api/v1/products/" + productId, admin).json;
        // The two lines take 3 and 0.5 from the opening 50, which leaves 46.5.
        QCOMPARE(product["stock_quantity"].get<double>(), 46.5);
        // Creation gave version 1 and the two sale lines add one each, though both belong to one
        // sale.
        QCOMPARE(product["version"], 3);
    }

    // The till's receipt number is the sale's; a sale without one gets the server's own; a sale
    // whose number another sale holds is kept all the same, under the server's own number, and
    // the log says so. A malformed number refuses the sale and says which key.
    void tillReceiptNumbers() {
        std::string productId =
            api->post("/api/v1/products", newProductBody("RN-1", 50, 700), admin).json["id"];
        // Two minutes ahead, later than the sale dated by saleTotals, so these sales come at the
        // top of the list, which does not go back without limit.
        const std::string now =
            QDateTime::currentDateTimeUtc().addSecs(120).toString(Qt::ISODateWithMs).toStdString();
        // Pushes one sale of a single item and returns its result. With quantity 1 the price is
        // also the sale's total, so the four different prices serve below to find the sales again.
        // A null receipt number leaves the key out rather than sending null.
        auto push = [&](const std::string& id, double price, const Json& receiptNumber) {
            Json operation = saleOperation(id, productId, 1, price);
            operation["payload"]["client_created_at"] = now;
            if (!receiptNumber.is_null())
                operation["payload"]["receipt_number"] = receiptNumber;
            return api->post("/api/v1/sync/push", {{"operations", {operation}}}, admin)
                .json["results"][0];
        };
        QCOMPARE(push("rn-given", 701, "T3ST7-000042")["status"], "accepted");
        QCOMPARE(push("rn-absent", 702, nullptr)["status"], "accepted");
        QCOMPARE(push("rn-taken", 703, "T3ST7-000042")["status"], "accepted");
        // The same form as the accepted number but with lower-case letters, which is enough to be
        // refused.
        const Json refused = push("rn-malformed", 704, "t3st7-000043");
        QCOMPARE(refused["status"], "rejected");
        QVERIFY2(refused["error"].get<std::string>().find("receipt_number") != std::string::npos,
                 refused["error"].dump().c_str());

        std::map<double, std::string> numberByTotal;
        for (const Json& sale : api->get("/api/v1/sales", admin).json)
            numberByTotal[sale["total"].get<double>()] = sale["receipt_number"];
        // An R followed by six or more digits. The till's number does not fit this pattern, so a
        // match shows that the server put in its own.
        const QRegularExpression serversOwn("^R\\d{6,}$");
        QCOMPARE(numberByTotal[701], "T3ST7-000042");
        QVERIFY(serversOwn.match(QString::fromStdString(numberByTotal[702])).hasMatch());
        const QString taken = QString::fromStdString(numberByTotal[703]);
        QVERIFY2(serversOwn.match(taken).hasMatch(), qPrintable(taken));
        // Looks for the key with count(), because operator[] would add an empty entry for the
        // refused sale.
        QVERIFY(!numberByTotal.count(704));
        // Three of the four sales took one item: 50 - 3 = 47. The refused one must not touch the
        // stock.
        QCOMPARE(api->get("/api/v1/products/" + productId, admin).json["stock_quantity"], 47.0);
        QVERIFY(server.log().contains(
            "receipt number T3ST7-000042 is held by another sale; sale recorded as " + taken));
    }

    // The total is subtotal - discount + tax, but not below zero. In the second row 3 x 1000 + 500
    // = 3500, then 3500 - 200 + 630 = 3930. In the last row 1000 - 5000 + 100 would be -3900, and
    // the expected total is 0.
    void documentTotals_data() {
        QTest::addColumn<QString>("items");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("total");
        QTest::newRow("plain") << R"([{"description":"A","quantity":2.0,"unit_price":1500.0}])"
                               << 0.0 << 0.0 << 3000.0 << 3000.0;
        QTest::newRow("discount and tax")
            << R"([{"description":"A","quantity":3.0,"unit_price":1000.0},{"description":"B","quantity":1.0,"unit_price":500.0}])"
            << 200.0 << 630.0 << 3500.0 << 3930.0;
        QTest::newRow("fractional quantity")
            << R"([{"description":"Rope, metres","quantity":2.5,"unit_price":1200.0}])" << 0.0
            << 0.0 << 3000.0 << 3000.0;
        QTest::newRow("discount above subtotal plus tax")
            << R"([{"description":"A","quantity":1.0,"unit_price":1000.0}])" << 5000.0 << 100.0
            << 1000.0 << 0.0;
    }
    void documentTotals() {
        QFETCH(QString, items);
        QFETCH(double, discount);
        QFETCH(double, tax);
        QFETCH(double, subtotal);
        QFETCH(double, total);
        Json body = documentBody("invoice");
        body["items"] = Json::parse(items.toStdString());
        body["discount"] = discount;
        body["tax"] = tax;
        Reply reply = api->post("/api/v1/documents", body, admin);
        QCOMPARE(reply.status, 201);
        QCOMPARE(reply.json["subtotal"].get<double>(), subtotal);
        QCOMPARE(reply.json["total"].get<double>(), total);
        // Recomputed from the quantity and price in the reply, so a line total that disagrees with
        // its own line is caught.
        for (const Json& item : reply.json["items"])
            QCOMPARE(item["line_total"].get<double>(),
                     item["quantity"].get<double>() * item["unit_price"].get<double>());
    }

    // Numbers run per type and per year of the issue date; the record comes back whole.
    void documentNumbering() {
        // The years 2031 and 2032 keep these sequences apart from the documents of other tests,
        // which take today's date, so the running number can be expected to start at 0001.
        auto create = [&](const char* type, const char* issueDate) {
            Json body = documentBody(type);
            body["issue_date"] = issueDate;
            return api->post("/api/v1/documents", body, admin).json;
        };
        Json first = create("delivery_note", "2031-03-01");
        // The last day of 2031 continues the sequence with 0002, while the first day of 2032 below
        // starts again at 0001. The purchase order in between must not use up a delivery note
        // number.
        Json second = create("delivery_note", "2031-12-31");
        Json otherType = create("purchase_order", "2031-05-05");
        Json otherYear = create("delivery_note", "2032-01-01");
        QCOMPARE(first["document_number"], "DN-2031-0001");
        QCOMPARE(second["document_number"], "DN-2031-0002");
        QCOMPARE(otherType["document_number"], "PO-2031-0001");
        QCOMPARE(otherYear["document_number"], "DN-2032-0001");
        QCOMPARE(first["status"], "draft");
        QCOMPARE(first["counterparty_phone"], nullptr); // sent blank
        QCOMPARE(first["counterparty_email"], "buyer@example.com");
        QCOMPARE(otherType["document_type_label"], "Purchase order");

        Json fetched = api->get("/api/v1/documents/" + first["id"].dump(), admin).json;
        // JSON values compare by content, items included, so the stored record must equal the
        // reply to its creation in every key.
        QCOMPARE(fetched, first);
        Json list = api->get("/api/v1/documents", admin).json;
        QCOMPARE(list[0]["id"], otherYear["id"]); // newest first
    }

    void documentStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("expected");
        for (const char* status : {"draft", "issued", "accepted", "paid", "cancelled"})
            QTest::newRow(status) << status << 200;
        // Statuses are matched exactly: an unknown word, another case and an empty text are
        // refused alike.
        QTest::newRow("unknown") << "archived" << 400;
        QTest::newRow("capitalised") << "Paid" << 400;
        QTest::newRow("empty") << "" << 400;
    }
    void documentStatus() {
        QFETCH(QString, status);
        QFETCH(int, expected);
        Json body = documentBody("quotation");
        // Starting from issued instead of the usual draft makes a refused change visible: the
        // status must still be issued afterwards. The draft row also shows that going back from
        // issued to draft is allowed.
        body["initial_status"] = "issued";
        Json created = api->post("/api/v1/documents", body, admin).json;
        QCOMPARE(created["status"], "issued");
        std::string path = "/api/v1/documents/" + created["id"].dump();
        Reply reply = api->patch(path + "/status", {{"status", status.toStdString()}}, admin);
        QCOMPARE(reply.status, expected);
        Json after = api->get(path, admin).json;
        QCOMPARE(QString::fromStdString(after["status"]),
                 expected == 200 ? status : QString("issued"));
    }

    // The print link is an absolute https address on this server that works without a bearer
    // token, for a limited time, and only as issued.
    void printLink() {
        Json body = documentBody("invoice");
        // Characters with a meaning in HTML go into the name, the notes and an item description,
        // so escaping is tested in these three places.
        body["counterparty_name"] = "<script>alert('x')</script> & Sons";
        body["notes"] = "Pay within <b>7</b> days";
        body["items"] = {{{"description", "Sugar \"special\" 1 kg"},
                          {"quantity", 1},
                          {"unit_price", 1234567.0}}};
        Json document = api->post("/api/v1/documents", body, admin).json;
        std::string id = document["id"].dump();

        Reply access = api->send("POST", "/api/v1/billing/print-access/" + id, "", admin);
        QCOMPARE(access.status, 200);
        QString url = QString::fromStdString(access.json["print_url"]);
        QVERIFY2(url.startsWith(QString("https://127.0.0.1:%1/").arg(server.port())),
                 qPrintable(url));
        // Keeps the path and the query with its expiry and drops scheme and host, because the
        // client already knows the server and takes a path.
        std::string path = url.mid(url.indexOf("/print/")).toStdString();

        Reply page = api->get(path);
        QCOMPARE(page.status, 200);
        QVERIFY(QString::fromStdString(page.contentType).startsWith("text/html"));
        QString html = QString::fromStdString(page.body);
        QVERIFY(html.contains(QString::fromStdString(document["document_number"])));
        QVERIFY(html.contains("UGX 1,234,567"));
        QVERIFY(html.contains("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; Sons"));
        QVERIFY(html.contains("Sugar &quot;special&quot; 1 kg"));
        QVERIFY(html.contains("Pay within &lt;b&gt;7&lt;/b&gt; days"));
        QVERIFY(!html.contains("<script>alert"));
        QVERIFY(html.contains("window.print()"));
        QVERIFY(html.contains("Nakato General Store"));

        // Four departures from the issued link follow: another document under the same query, one
        // character near the end changed, a far later expiry, and no query at all. They must be
        // refused with 403.
        QString otherDocument = QString::fromStdString(path).replace(
            "/documents/" + QString::fromStdString(id) + "?", "/documents/1?");
        QString tampered = QString::fromStdString(path);
        // Takes B if the character is already A, so the result is certain to differ from the
        // issued link.
        tampered[tampered.size() - 2] = tampered[tampered.size() - 2] == 'A' ? 'B' : 'A';
        QString longer = QString::fromStdString(path);
        longer.replace(QRegularExpression("expires=(\\d+)"), "expires=9999999999");
        for (const QString& bad : {otherDocument, tampered, longer,
                                   QString::fromStdString(path.substr(0, path.find('?')))})
            QCOMPARE(api->get(bad.toStdString()).status, 403);
        // For a document that does not exist the request for a link itself gets 404, rather than a
        // link that leads nowhere.
        QCOMPARE(api->send("POST", "/api/v1/billing/print-access/999999", "", admin).status, 404);
    }

    // Print links never take their host from the request: a forged Host header cannot point a
    // signed link elsewhere. --public-url names the address clients use.
    void printLinkHost() {
        // Document 1 is there on a newly started server, so the second server below can issue a
        // link for it as well.
        std::string path = "/api/v1/billing/print-access/1";
        Reply forged =
            api->send("POST", path, "", admin, "application/json", {{"Host", "evil.example.com"}});
        QCOMPARE(forged.status, 200);
        QString url = QString::fromStdString(forged.json["print_url"]);
        QVERIFY2(url.startsWith(QString("https://127.0.0.1:%1/print/").arg(server.port())),
                 qPrintable(url));

        StandInServer published;
        // The address is given with a slash at its end and the expected link has a single one
        // there, so the two parts must be joined without doubling it.
        QVERIFY(published.start({"--public-url", "https://shop.example:8443/"}));
        HttpsApi other(published.port());
        std::string token = other.login("admin", "admin123");
        Reply link =
            other.send("POST", path, "", token, "application/json", {{"Host", "evil.example.com"}});
        QCOMPARE(link.status, 200);
        QVERIFY2(QString::fromStdString(link.json["print_url"])
                     .startsWith("https://shop.example:8443/print/documents/1?"),
                 link.body.c_str());
        QVERIFY(published.stop());
    }

    // Builds 2, 3 (mandatory) and 4 for windows, 7 for linux; `missing` names an installer
    // taken out of downloads/.
    void appUpdates_data() {
        // The offer is the highest newer build for the platform whose installer is present. It is
        // mandatory if a newer build is, even one that is skipped: from build 2 the offer is 4,
        // optional itself, but 3 in between is mandatory. From build 3 nothing mandatory lies
        // ahead. Where no update is available, the last two columns are not compared.
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("currentBuild");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("available");
        QTest::addColumn<int>("offeredBuild");
        QTest::addColumn<bool>("mandatory");
        QTest::newRow("up to date") << "windows" << 4 << "" << false << 0 << false;
        QTest::newRow("newer than every release") << "windows" << 9 << "" << false << 0 << false;
        QTest::newRow("one optional behind") << "windows" << 3 << "" << true << 4 << false;
        QTest::newRow("mandatory build skipped over") << "windows" << 2 << "" << true << 4 << true;
        QTest::newRow("first install") << "windows" << 0 << "" << true << 4 << true;
        QTest::newRow("other platform") << "linux" << 0 << "" << true << 7 << false;
        QTest::newRow("platform without releases") << "macos" << 0 << "" << false << 0 << false;
        QTest::newRow("newest installer missing: the one before")
            << "windows" << 2 << "ostrel-4.exe" << true << 3 << true;
        // Without the installer of build 4 a client on build 2 can still be offered 3, but for one
        // already on 3 nothing is left.
        QTest::newRow("only newer installer missing")
            << "windows" << 3 << "ostrel-4.exe" << false << 0 << false;
        QTest::newRow("a mandatory build's installer missing: still mandatory")
            << "windows" << 0 << "ostrel-3.exe" << true << 4 << true;
    }
    void appUpdates() {
        QFETCH(QString, platform);
        QFETCH(int, currentBuild);
        QFETCH(QString, missing);
        QFETCH(bool, available);
        QFETCH(int, offeredBuild);
        QFETCH(bool, mandatory);
        // Written anew for each row, which also brings back an installer that the row before
        // removed.
        writeReleases();
        if (!missing.isEmpty())
            QVERIFY(QFile::remove(server.dataFolder() + "/downloads/" + missing));
        Reply reply = api->get(QString("/api/v1/app-updates/latest?platform=%1&current_build=%2")
                                   .arg(platform)
                                   .arg(currentBuild)
                                   .toStdString(),
                               admin);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json["update_available"].get<bool>(), available);
        // An answer without an update need not carry the other keys, so the test ends here.
        if (!available)
            return;
        QCOMPARE(reply.json["build_number"].get<int>(), offeredBuild);
        QCOMPARE(reply.json["mandatory"].get<bool>(), mandatory);
        QCOMPARE(reply.json["download_url"],
                 "/downloads/ostrel-" + std::to_string(offeredBuild) + ".exe");
    }

    // One bad entry is skipped (and logged once) rather than spoiling every answer; a file that
    // cannot be read at all answers 503 and says why in the log.
    void appUpdatesWithBadReleases() {
        const std::string latest = "/api/v1/app-updates/latest?platform=windows&current_build=0";
        // The first entry has a number as its platform and the second a file name that leads out
        // of the downloads folder. The third alone is usable, so build 3 is expected although 5
        // and 9 are higher.
        Json releases = {{"releases",
                          {{{"platform", 7}, {"version", "x"}, {"build_number", 9}, {"file", "a"}},
                           {{"platform", "windows"},
                            {"version", "1.0.5"},
                            {"build_number", 5},
                            {"file", "../escape.exe"}},
                           {{"platform", "windows"},
                            {"version", "1.0.3"},
                            {"build_number", 3},
                            {"file", "ostrel-3.exe"},
                            {"release_notes", "Fixes."},
                            {"mandatory", false}}}}};
        writeFile("releases.json", QByteArray::fromStdString(releases.dump()));
        writeFile("downloads/ostrel-3.exe", "installer");
        Reply reply = api->get(latest, admin);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json["build_number"].get<int>(), 3);
        // A second request meets the same bad entries; the counts below show that this does not
        // log them again.
        QCOMPARE(api->get(latest, admin).status, 200);
        // The message may reach the log after the reply has come, so this waits for it. Releases
        // are numbered from 1 in the log, in the order of the list.
        QTRY_VERIFY(server.log().contains("release 1 skipped"));
        QCOMPARE(server.log().count("release 1 skipped"), 1);
        QCOMPARE(server.log().count("release 2 skipped"), 1);

        writeFile("releases.json", "{\"releases\": [");
        reply = api->get(latest, admin);
        QCOMPARE(reply.status, 503);
        QVERIFY(reply.isJsonError());
        QTRY_VERIFY(server.log().contains("releases.json is not JSON"));

        QVERIFY(QFile::remove(server.dataFolder() + "/releases.json"));
        QVERIFY(QDir(server.dataFolder()).mkdir("releases.json")); // there, but not readable
        QCOMPARE(api->get(latest, admin).status, 503);
        QTRY_VERIFY(server.log().contains("releases.json cannot be read"));
        // The directory must go again, or writeReleases() could not open a file of this name in
        // the tests that follow.
        QVERIFY(QDir(server.dataFolder()).rmdir("releases.json"));
    }

    // A fresh server announces the seed release, but downloads/ is empty: nothing is offered
    // (the app would only download an error) and the log says why, once. Something by the
    // installer's name that is not a file changes nothing; the file itself brings the offer.
    void updateOfferedOnlyWithItsInstaller() {
        // Needs a server of its own, because other tests replace the list of releases on the
        // shared one.
        StandInServer fresh;
        QVERIFY(fresh.start());
        HttpsApi client(fresh.port());
        std::string token = client.login("admin", "admin123");
        const std::string latest = "/api/v1/app-updates/latest?platform=windows&current_build=0";
        const QString installer = fresh.dataFolder() + "/downloads/ostrel-retail-1.0.0-setup.exe";
        const QString logged = "ostrel-retail-1.0.0-setup.exe is missing";

        for (int i = 0; i < 2; ++i) {
            Reply reply = client.get(latest, token);
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.json["update_available"].get<bool>(), false);
        }
        // A directory by the installer's name: a check for mere existence would take it for the
        // installer.
        QVERIFY(QDir().mkdir(installer));
        QCOMPARE(client.get(latest, token).json["update_available"].get<bool>(), false);
        QTRY_VERIFY(fresh.log().contains(logged));
        // Three requests have found no installer by now, and the message must still be there once.
        QCOMPARE(fresh.log().count(logged), 1);

        QVERIFY(QDir().rmdir(installer));
        QFile file(installer);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("installer");
        file.close();
        Reply offer = client.get(latest, token);
        QCOMPARE(offer.json["update_available"].get<bool>(), true);
        QCOMPARE(offer.json["build_number"].get<int>(), 1);
        // The offered address is fetched as it stands and without a token, so the offer is shown
        // to lead to the installer itself.
        QCOMPARE(client.get(offer.json["download_url"].get<std::string>()).body, "installer");
        QVERIFY(fresh.stop());
    }

    void downloads() {
        writeReleases();
        QDir(server.dataFolder()).mkpath("downloads");
        QFile installer(server.dataFolder() + "/downloads/ostrel-4.exe");
        QVERIFY(installer.open(QIODevice::WriteOnly));
        // 307200 bytes in a pattern that repeats every 251. As 251 is a prime, a block of a
        // power-of-two size that is missing, repeated or out of place changes the content.
        QByteArray content(300 * 1024, '\0');
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7 % 251);
        installer.write(content);
        installer.close();

        Reply file = api->get("/downloads/ostrel-4.exe");
        QCOMPARE(file.status, 200);
        QVERIFY(QByteArray::fromStdString(file.body) == content);
        QCOMPARE(api->get("/api/v1/downloads/ostrel-4.exe", admin).body.size(),
                 std::size_t(content.size()));
        // Range requests get the whole file: a client never saves a piece as the installer, and
        // repeated ranges cannot multiply the reply.
        for (const char* range :
             {"bytes=10-19", "bytes=400000-", "bytes=-5", "bytes=0-0,1-1,2-2"}) {
            // One of the ranges starts past the end of the file, at 400000 of 307200 bytes, and
            // one has three parts. The answer is 200 in each case, not the 206 or 416 that range
            // support would give.
            Reply whole =
                api->send("GET", "/downloads/ostrel-4.exe", {}, {}, {}, {{"Range", range}});
            QCOMPARE(whole.status, 200);
            QVERIFY2(QByteArray::fromStdString(whole.body) == content, range);
            QCOMPARE(whole.headers["Accept-Ranges"], "none");
        }
        // A thousand ranges of 300000 bytes would come to 300 MB if they were honoured; the reply
        // must stay at the size of the file.
        QByteArray many = "bytes=0-299999";
        for (int i = 0; i < 999; ++i)
            many += ",0-299999";
        Reply repeated = api->send("GET", "/downloads/ostrel-4.exe", {}, {}, {},
                                   {{"Range", many.toStdString()}});
        QCOMPARE(repeated.status, 200);
        QCOMPARE(repeated.body.size(), std::size_t(content.size()));

        // A missing file, names that lead out of the folder with an encoded slash, dots or
        // backslash, a hidden file and an empty name. They get the same 404, so the answer does
        // not tell which of them exist.
        for (const char* bad : {"/downloads/missing.exe", "/downloads/..%2Fostrel.db",
                                "/downloads/%2E%2E%2Fjwt-signing.key", "/downloads/.hidden",
                                "/downloads/", "/downloads/..%5Cprint-link.key"}) {
            Reply reply = api->get(bad);
            QVERIFY2(reply.status == 404, bad);
            QVERIFY(reply.isJsonError());
        }
    }

    void legalPages_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("privacy") << "/privacy-policy";
        QTest::newRow("delete account") << "/delete-account";
    }
    void legalPages() {
        QFETCH(QString, path);
        Reply page = api->get(path.toStdString());
        QCOMPARE(page.status, 200);
        QVERIFY(QString::fromStdString(page.contentType).startsWith("text/html"));
        QVERIFY(page.body.find("<h1>") != std::string::npos);
    }

    void cleanupTestCase() {
        // The client goes first, so it is gone by the time its server is stopped.
        api.reset();
        QVERIFY(server.stop());
    }

private:
    // A complete document that a test changes where it needs to. The phone is blank, which
    // documentNumbering expects back as null. The one item comes to 2 x 5500 = 11000.
    Json documentBody(const char* type) {
        return {{"document_type", type},
                {"counterparty_name", "Kato Traders"},
                {"counterparty_phone", "  "},
                {"counterparty_email", "buyer@example.com"},
                {"counterparty_address", ""},
                {"issue_date", today().toStdString()},
                {"due_date", nullptr},
                {"discount", 0.0},
                {"tax", 0.0},
                {"notes", ""},
                {"initial_status", "draft"},
                {"items",
                 {{{"description", "Sugar 1 kg"}, {"quantity", 2.0}, {"unit_price", 5500.0}}}}};
    }

    // Replaces a file under the data folder while the server runs. The content is written out when
    // the QFile is destroyed at the end of this function, so before the test sends its next
    // request.
    void writeFile(const QString& name, const QByteArray& content) {
        QFile file(server.dataFolder() + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // The releases that appUpdates_data describes. Build 7 has no mandatory key and is expected to
    // be offered as optional; build 4 is the one with release notes. The listed builds all get an
    // installer, since a release without one is not offered.
    void writeReleases() {
        Json releases = {{"releases",
                          {{{"platform", "windows"},
                            {"version", "1.1.0"},
                            {"build_number", 2},
                            {"file", "ostrel-2.exe"},
                            {"mandatory", false}},
                           {{"platform", "windows"},
                            {"version", "1.2.0"},
                            {"build_number", 3},
                            {"file", "ostrel-3.exe"},
                            {"mandatory", true}},
                           {{"platform", "windows"},
                            {"version", "1.3.0"},
                            {"build_number", 4},
                            {"file", "ostrel-4.exe"},
                            {"release_notes", "Faster checkout."},
                            {"mandatory", false}},
                           {{"platform", "linux"},
                            {"version", "1.3.0"},
                            {"build_number", 7},
                            {"file", "ostrel-7.exe"}}}}};
        writeFile("releases.json", QByteArray::fromStdString(releases.dump()));
        for (int build : {2, 3, 4, 7})
            writeFile(QString("downloads/ostrel-%1.exe").arg(build), "installer");
    }

    // One object per endpoint name, fetched once.
    const Json& sample(const QString& endpoint) {
        // fetchSample() may itself call sample() for another endpoint. Since C++17 the right side
        // of an assignment runs first, so those nested entries are stored before this one is made.
        if (!samples.contains(endpoint))
            samples[endpoint] = fetchSample(endpoint);
        return samples[endpoint];
    }
    // Some samples are parts of others: push result needs push, which needs product, then event,
    // then pull. The chain has no loop, so the recursion ends. An unknown name gives null, which
    // replyShapes reports because it is not an object.
    Json fetchSample(const QString& e) {
        if (e == "login")
            return api
                ->post("/api/v1/auth/login", {{"username", "viewer"}, {"password", "viewer123"}})
                .json;
        if (e == "users/me")
            return api->get("/api/v1/users/me", admin).json;
        if (e == "sale")
            return api->get("/api/v1/sales", admin).json.at(0);
        if (e == "pull")
            return api->get("/api/v1/sync/pull?after=0", admin).json;
        if (e == "event")
            return sample("pull")["events"].at(0);
        if (e == "product")
            return sample("event")["payload"];
        // This one changes the server, as it sells one item of the first product in the feed. The
        // cache keeps later rows from pushing it again, and the product and event samples keep
        // their state from before the sale.
        if (e == "push")
            return api
                ->post(
                    "/api/v1/sync/push",
                    {{"operations", {saleOperation("shape-1", sample("product")["id"], 1, 100)}}},
                    admin)
                .json;
        if (e == "push result")
            return sample("push")["results"].at(0);
        if (e == "document type")
            return api->get("/api/v1/documents/types", admin).json.at(0);
        if (e == "document summary")
            return api->get("/api/v1/documents", admin).json.at(0);
        if (e == "document")
            return api->get("/api/v1/documents/1", admin).json;
        if (e == "document item")
            return sample("document")["items"].at(0);
        if (e == "print access")
            return api->send("POST", "/api/v1/billing/print-access/1", "", admin).json;
        // Build 99 is above the builds that writeReleases() lists, so nothing is newer. The update
        // sample asks from build 0 instead and first puts releases and installers in place.
        if (e == "no update")
            return api->get("/api/v1/app-updates/latest?platform=windows&current_build=99", admin)
                .json;
        if (e == "update") {
            writeReleases();
            return api->get("/api/v1/app-updates/latest?platform=windows&current_build=0", admin)
                .json;
        }
        return {};
    }

    StandInServer server;
    std::unique_ptr<HttpsApi> api;
    std::string admin;
    QMap<QString, Json> samples;
};

OSTREL_TEST_GUILESS_MAIN(ServerContractTest)
#include "tst_server_contract.moc"
