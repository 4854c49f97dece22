// Bad input of every kind gets a 4xx with a JSON {"error"} and never a 5xx or a crash; the server
// keeps answering afterwards.

#include "https_api.h"
#include "stand_in_server.h"
#include "test_program.h"

#include <QtTest>

// Sends broken or borderline requests to one running server and checks both the refusal and that
// the server still answers a normal request afterwards. Requests that a client can express go
// through HttpsApi, while faulty framing and headers are written byte by byte with rawExchange.
// The table-driven tests take their rows from the function of the same name ending in _data.
// Server, long-lived client and admin token are set up once and shared by all tests, so products
// and documents created by one test remain for the next.
class ServerMalformedTest : public QObject {
    Q_OBJECT

private slots:
    // The client is created here and not with the object because the port is read from the started
    // server. An empty token stops the run early; otherwise later rows could fail for want of a
    // login instead of for their own reason.
    void initTestCase() {
        QVERIFY(server.start());
        api = std::make_unique<HttpsApi>(server.port());
        token = api->login("admin", "admin123");
        QVERIFY(!token.empty());
    }

    // Each row is one request with the status it must get. The order of these columns has to match
    // the order in which the values are streamed in at the end.
    void malformed_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // A valid product body. Each product row changes one value in it, so the refusal can be
        // put down to that value alone.
        const QByteArray product =
            R"({"name":"Soap","sku":"M-1","barcode":null,"selling_price":1500.0,)"
            R"("cost_price":0.0,"opening_stock":0.0,"low_stock_level":5.0})";
        // The valid counterpart for documents; an unchanged copy would not be refused for its
        // content.
        const QByteArray document =
            R"({"document_type":"invoice","counterparty_name":"Kato","issue_date":"2026-05-01",)"
            R"("due_date":null,"discount":0,"tax":0,"notes":"","initial_status":"draft",)"
            R"("items":[{"description":"Sugar","quantity":1.0,"unit_price":5500.0}]})";
        // The body is taken by value, so the shared template stays intact. QByteArray::replace
        // changes every match and does nothing when there is none, so the search text must fit the
        // template exactly and be unique: "0.0" occurs twice in the product, which is why the cost
        // price row includes the key.
        auto with = [](QByteArray json, const char* from, const char* to) {
            return json.replace(from, to);
        };
        // 2,000 escapes of three characters make a path of 6,001 characters. It needs a name
        // because its row keeps only a pointer into it, which must stay valid until the rows have
        // been added.
        const QByteArray longNonUtf8Path = "/" + QByteArray("%fe").repeated(2000);
        struct Row {
            const char* name;
            const char* method;
            const char* path;
            QByteArray body;
            int status;
        };
        // The statuses separate the kinds of refusal: 400 for content that cannot be accepted, 404
        // for something that does not exist, 405 for a known path with the wrong method, 409 for a
        // SKU already taken. Rows expecting 404 for a missing document carry an otherwise valid
        // request, such as status "paid", so that no other error hides it. The nested JSON is
        // 200,000 bytes, far below the 5 MiB of the last row, and so has to fail as content with
        // 400 and not as size with 413.
        const Row rows[] = {
            {"login: broken JSON", "POST", "/api/v1/auth/login", "{\"username\":", 400},
            {"login: array body", "POST", "/api/v1/auth/login", "[]", 400},
            {"login: password missing", "POST", "/api/v1/auth/login", R"({"username":"admin"})",
             400},
            {"login: password a number", "POST", "/api/v1/auth/login",
             R"({"username":"admin","password":5})", 400},
            {"login: invalid UTF-8", "POST", "/api/v1/auth/login",
             "{\"username\":\"\xff\xfe\",\"password\":\"x\"}", 400},
            {"product: empty name", "POST", "/api/v1/products", with(product, "\"Soap\"", "\"\""),
             400},
            {"product: blank SKU", "POST", "/api/v1/products", with(product, "\"M-1\"", "\"   \""),
             400},
            {"product: price as text", "POST", "/api/v1/products",
             with(product, "1500.0", "\"1500\""), 400},
            {"product: price null", "POST", "/api/v1/products", with(product, "1500.0", "null"),
             400},
            {"product: barcode a number", "POST", "/api/v1/products",
             with(product, "\"barcode\":null", "\"barcode\":42"), 400},
            {"product: name too long", "POST", "/api/v1/products",
             with(product, "\"Soap\"", ("\"" + QByteArray(500, 'x') + "\"").constData()), 400},
            {"product: price out of range", "POST", "/api/v1/products",
             with(product, "1500.0", "1e300"), 400},
            {"product: negative selling price", "POST", "/api/v1/products",
             with(product, "1500.0", "-1"), 400},
            {"product: negative cost price", "POST", "/api/v1/products",
             with(product, "\"cost_price\":0.0", "\"cost_price\":-0.5"), 400},
            {"product: SKU in use", "POST", "/api/v1/products",
             with(product, "\"M-1\"", "\"SUG-001\""), 409},
            {"push: no operations", "POST", "/api/v1/sync/push", "{}", 400},
            {"push: operations an object", "POST", "/api/v1/sync/push", R"({"operations":{}})",
             400},
            {"push: null body", "POST", "/api/v1/sync/push", "null", 400},
            {"push: empty body", "POST", "/api/v1/sync/push", "", 400},
            {"pull: no cursor", "GET", "/api/v1/sync/pull", "", 400},
            {"pull: cursor a word", "GET", "/api/v1/sync/pull?after=abc", "", 400},
            {"pull: negative cursor", "GET", "/api/v1/sync/pull?after=-1", "", 400},
            {"pull: fractional cursor", "GET", "/api/v1/sync/pull?after=1.5", "", 400},
            {"pull: huge cursor", "GET", "/api/v1/sync/pull?after=99999999999999999999999", "",
             400},
            {"document: empty object", "POST", "/api/v1/documents", "{}", 400},
            {"document: unknown type", "POST", "/api/v1/documents",
             with(document, "\"invoice\"", "\"memo\""), 400},
            {"document: no items", "POST", "/api/v1/documents",
             with(document, R"([{"description":"Sugar","quantity":1.0,"unit_price":5500.0}])",
                  "[]"),
             400},
            {"document: item quantity zero", "POST", "/api/v1/documents",
             with(document, "\"quantity\":1.0", "\"quantity\":0"), 400},
            {"document: blank description", "POST", "/api/v1/documents",
             with(document, "\"Sugar\"", "\" \""), 400},
            {"document: bad issue date", "POST", "/api/v1/documents",
             with(document, "2026-05-01", "01/05/2026"), 400},
            {"document: impossible date", "POST", "/api/v1/documents",
             with(document, "2026-05-01", "2026-13-01"), 400},
            {"document: 31 February", "POST", "/api/v1/documents",
             with(document, "2026-05-01", "2026-02-31"), 400},
            {"document: year 0000", "POST", "/api/v1/documents",
             with(document, "2026-05-01", "0000-05-01"), 400},
            {"document: due on 30 February", "POST", "/api/v1/documents",
             with(document, "\"due_date\":null", "\"due_date\":\"2026-02-30\""), 400},
            {"document: negative unit price", "POST", "/api/v1/documents",
             with(document, "5500.0", "-5500.0"), 400},
            {"document: blank counterparty", "POST", "/api/v1/documents",
             with(document, "\"Kato\"", "\"\""), 400},
            {"document: unknown initial status", "POST", "/api/v1/documents",
             with(document, "\"draft\"", "\"sent\""), 400},
            {"document: negative discount", "POST", "/api/v1/documents",
             with(document, "\"discount\":0", "\"discount\":-5"), 400},
            {"status: unknown value", "PATCH", "/api/v1/documents/1/status",
             R"({"status":"archived"})", 400},
            {"status: a number", "PATCH", "/api/v1/documents/1/status", R"({"status":5})", 400},
            {"status: no such document", "PATCH", "/api/v1/documents/999999/status",
             R"({"status":"paid"})", 404},
            {"document id not a number", "GET", "/api/v1/documents/abc", "", 404},
            {"document id too large", "GET", "/api/v1/documents/99999999999999999999", "", 404},
            {"no such document", "GET", "/api/v1/documents/999999", "", 404},
            {"print: no such document", "POST", "/api/v1/billing/print-access/999999", "", 404},
            {"print page without signature", "GET", "/print/documents/1", "", 403},
            {"update: build a word", "GET",
             "/api/v1/app-updates/latest?platform=windows&current_build=x", "", 400},
            {"update: no platform", "GET", "/api/v1/app-updates/latest?current_build=1", "", 400},
            {"update: no build", "GET", "/api/v1/app-updates/latest?platform=windows", "", 400},
            {"unknown API route", "GET", "/api/v1/nothing", "", 404},
            {"unknown page", "GET", "/index.html", "", 404},
            {"path not UTF-8", "GET", "/%ff", "", 400},
            {"API path not UTF-8", "GET", "/api/v1/products/%c0%af", "", 400},
            {"long path not UTF-8", "GET", longNonUtf8Path.constData(), "", 400},
            {"print path not UTF-8", "GET", "/print/documents/%ff?expires=1&signature=x", "", 400},
            {"wrong method on products", "DELETE", "/api/v1/products", "", 405},
            {"wrong method on sales", "PUT", "/api/v1/sales", "{}", 405},
            {"wrong method on login", "GET", "/api/v1/auth/login", "", 405},
            {"unknown method", "BREW", "/api/v1/sales", "", 400},
            {"deeply nested JSON", "POST", "/api/v1/sync/push",
             QByteArray(100000, '[') + QByteArray(100000, ']'), 400},
            {"body over the limit", "POST", "/api/v1/products", QByteArray(5 * 1024 * 1024, ' '),
             413},
        };
        // The C strings are streamed in as QString, matching the first two columns; body stays a
        // QByteArray so that bytes that are not UTF-8 arrive unchanged.
        for (const Row& row : rows)
            QTest::newRow(row.name) << row.method << row.path << row.body << row.status;
    }
    void malformed() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        HttpsApi own(server.port()); // some refusals close the connection
        // The token goes along with every row, so a refusal is about the malformed part and not
        // about a missing login.
        Reply reply = own.send(method.toStdString(), path.toStdString(), body.toStdString(), token);
        QCOMPARE(reply.status, status);
        // On failure the body is printed, which shows what the server sent in place of a JSON
        // error.
        QVERIFY2(reply.isJsonError(), reply.body.c_str());
        // Only the start is compared, which leaves room for a parameter such as a charset after
        // the type.
        QVERIFY(QString::fromStdString(reply.contentType).startsWith("application/json"));
        QCOMPARE(api->get("/api/v1/users/me", token).status, 200); // still serving
    }

    // A body comes with a Content-Length or chunked, and counts against the same limit either
    // way; one with neither is refused before it is read, as it would only end when the client
    // gives up.
    void bodyFraming_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        // These are 46 bytes, or 2e in hexadecimal; the chunk sizes below are derived from that
        // length.
        const QByteArray login = R"({"username":"cashier","password":"cashier123"})";
        // The head stops before the blank line so that each row can add its own framing headers.
        // "Connection: close" makes the server end the connection after a successful answer too,
        // not just after a refusal.
        const QByteArray head =
            "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
            "Content-Type: application/json\r\n";
        // Chunk sizes are hexadecimal, hence the base 16. The chunk of size 0 and the blank line
        // after it end the body.
        QTest::newRow("chunked") << head + "Transfer-Encoding: chunked\r\n\r\n" +
                                        QByteArray::number(login.size(), 16) + "\r\n" + login +
                                        "\r\n0\r\n\r\n"
                                 << QByteArray("200");
        // The first chunk size, 10, means 16 bytes, and the remaining 30 are announced as 1e. The
        // split falls inside the JSON, so the login succeeds only if the chunks are joined before
        // parsing.
        QTest::newRow("chunked in pieces")
            << head + "Transfer-Encoding: chunked\r\n\r\n10\r\n" + login.left(16) + "\r\n" +
                   QByteArray::number(login.size() - 16, 16) + "\r\n" + login.mid(16) +
                   "\r\n0\r\n\r\n"
            << QByteArray("200");
        // The expected text runs across two responses: the interim 100, which ends with a blank
        // line and has no headers, and the final 200 right behind it. The body is sent at once
        // without waiting for the interim answer.
        QTest::newRow("100-continue") << head + "Expect: 100-continue\r\nContent-Length: " +
                                             QByteArray::number(login.size()) + "\r\n\r\n" + login
                                      << QByteArray("100 Continue\r\n\r\nHTTP/1.1 200");
        // The blank line follows the head directly, so the two bytes after it belong to no
        // announced body.
        QTest::newRow("no length") << head + "\r\n{}" << QByteArray("411");
    }
    void bodyFraming() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        QElapsedTimer timer;
        timer.start();
        QByteArray response = rawExchange(server.port(), request, true);
        // The status is compared as a prefix of the whole response, which is what lets the
        // 100-continue row cover both status lines.
        QVERIFY2(response.startsWith("HTTP/1.1 " + status), response.constData());
        QVERIFY(timer.elapsed() < 5000); // answered at once, not at a deadline
        QCOMPARE(api->get("/api/v1/users/me", token).status, 200);
    }

    // Zero prices and negative stock figures are fine (the app shows them).
    void edgeValuesAccepted() {
        // The limits lie just beside those of the malformed rows: a cost price of 0 passes where
        // -0.5 is refused, and the negative opening stock must come back as it was sent, not
        // raised to 0.
        Json product = newProductBody("EDGE-1", -3, 0);
        product["cost_price"] = 0;
        product["low_stock_level"] = -1;
        Reply created = api->post("/api/v1/products", product, token);
        QCOMPARE(created.status, 201);
        QCOMPARE(created.json["stock_quantity"].get<double>(), -3.0);
        // 29 February exists in 2024, so the date check has to know leap years. The fields left
        // out here, among them due_date, discount and initial_status, are thereby shown to be
        // optional.
        Json document = Json::parse(
            R"({"document_type":"invoice","counterparty_name":"Kato","issue_date":"2024-02-29",)"
            R"("items":[{"description":"Sample","quantity":1,"unit_price":0}]})");
        QCOMPARE(api->post("/api/v1/documents", document, token).status, 201);
    }

    // After refusing a request it cannot read, the server closes the connection: whatever
    // follows on it is not served as a request of its own.
    void refusalClosesTheConnection_data() {
        QTest::addColumn<QByteArray>("refused");
        QTest::addColumn<QByteArray>("status");
        // Five chunks of 0x100000 bytes add up to 5 MiB, the same size as the refused body with a
        // Content-Length. No total is announced, so the limit can only be noticed while the chunks
        // are being read.
        QTest::newRow("chunked over the limit")
            << "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
                   QByteArray("100000\r\n" + QByteArray(0x100000, ' ') + "\r\n").repeated(5) +
                   "0\r\n\r\n"
            << QByteArray("413");
        QTest::newRow("unknown transfer coding")
            << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\n"
                          "Transfer-Encoding: gzip\r\n\r\n")
            << QByteArray("400");
        // This pair covers both orders, so a server that looks only at the first Content-Length,
        // or only at the last, fails one of the two rows.
        QTest::newRow("empty length, then a length")
            << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length:\r\n"
                          "Content-Length: 2\r\n\r\n{}")
            << QByteArray("400");
        QTest::newRow("a length, then an empty one")
            << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n"
                          "Content-Length:\r\n\r\n{}")
            << QByteArray("400");
        QTest::newRow("no Host") << QByteArray("GET /api/v1/users/me HTTP/1.1\r\n\r\n")
                                 << QByteArray("400");
        QTest::newRow("two Hosts")
            << QByteArray("GET /api/v1/users/me HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n")
            << QByteArray("400");
        QTest::newRow("no length")
            << QByteArray("PATCH /api/v1/documents/1/status HTTP/1.1\r\nHost: x\r\n\r\n")
            << QByteArray("411");
        // The Host line lacks its colon, so it is not a header at all.
        QTest::newRow("unreadable")
            << QByteArray("GET /api/v1/users/me HTTP/1.1\r\nHost x\r\n\r\n") << QByteArray("400");
        // The length starts with a valid digit; reading it as 2 and ignoring the rest would let
        // the request through.
        QTest::newRow("bad length")
            << QByteArray(
                   "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 2x\r\n\r\n")
            << QByteArray("400");
    }
    void refusalClosesTheConnection() {
        QFETCH(QByteArray, refused);
        QFETCH(QByteArray, status);
        // A complete, valid request for a page that needs no login. It asks for no closing of the
        // connection, so if the server went on reading after the refusal it would answer this one
        // as well.
        QByteArray smuggled = "GET /privacy-policy HTTP/1.1\r\nHost: x\r\n\r\n";
        QElapsedTimer timer;
        timer.start();
        // Both requests go out as one block, so the second may already have been received when the
        // first is refused.
        QByteArray response = rawExchange(server.port(), refused + smuggled, true);
        QVERIFY2(response.startsWith("HTTP/1.1 " + status), response.constData());
        QVERIFY(timer.elapsed() < 8000); // closed by the server, not ended by the time-out
        QVERIFY(response.contains("Connection: close"));
        // A single status line means a single response. The search for the page's text below
        // confirms that the one answer is the refusal and not the page.
        QCOMPARE(response.count("HTTP/1.1 "), 1);
        QVERIFY(!response.contains("Privacy policy"));
    }

    // The access log shows the path as received, control characters escaped: a client cannot
    // write a line of its own into it.
    void logCannotBeForged() {
        // %0a is a line feed and %20 a space. Written out decoded, the rest of this path would
        // begin a new line in the log that looks like a successful request for /forged.
        QCOMPARE(api->get("/nothing%0a2026-01-01T00:00:00.000Z%20127.0.0.1%20GET%20/forged%20200")
                     .status,
                 404);
        // Here the control character is sent raw: the escape byte starts a terminal colour
        // sequence. The request is refused with 400, and even so the byte must not reach the log.
        QByteArray raw = rawExchange(server.port(), "GET /x\x1b[31m HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY2(raw.startsWith("HTTP/1.1 400"), raw.constData());
        // The log entry may appear later than the reply, so this waits for it. It also proves that
        // the request was logged, without which the checks for absent text below would pass on an
        // empty log.
        QTRY_VERIFY(server.log().contains("/nothing%0a2026"));
        const QStringList lines = server.log().split('\n');
        for (const QString& line : lines) {
            // The leading space matters: the escaped form contains "%20GET%20/forged", so this
            // text can appear only if the path was decoded before it was logged.
            QVERIFY2(!line.contains(" GET /forged"), qPrintable(line));
            QVERIFY2(!line.contains(QChar(0x1b)), qPrintable(line));
        }
    }

    // The client goes first, so that the long-lived connection is no longer held when the server
    // is asked to stop.
    void cleanupTestCase() {
        api.reset();
        QVERIFY(server.stop());
    }

private:
    // Declared before the client: members are destroyed in reverse order, so the server outlives
    // it even if the clean-up above did not get that far.
    StandInServer server;
    std::unique_ptr<HttpsApi> api;
    std::string token;
};

OSTREL_TEST_GUILESS_MAIN(ServerMalformedTest)
#include "tst_server_malformed.moc"
