// What each role may do: administrators everything; cashiers sell, adjust stock and create
// documents but do not change a document's status; viewers have no document access.

#include "https_api.h"
#include "stand_in_server.h"
#include "test_program.h"

#include <QtTest>

// Sends HTTP requests as three users and compares the status codes. One server, one client and a
// token per user are set up once and shared by the tests. roles_data() expands a table of requests
// into a row per request and user, and roles() sends each row with that user's token. Rows run in
// order against the same server, so what one creates is still there for later ones.
class ServerPermissionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(server.start());
        api = std::make_unique<HttpsApi>(server.port());
        tokens["admin"] = api->login("admin", "admin123");
        tokens["cashier"] = api->login("cashier", "cashier123");
        tokens["viewer"] = api->login("viewer", "viewer123");
        for (const auto& [user, token] : tokens)
            QVERIFY2(!token.empty(), user.c_str());
        // PERM-0 cannot clash with the products made in roles(), whose numbers start at 1.
        product =
            api->post("/api/v1/products", newProductBody("PERM-0"), tokens["admin"]).json["id"];
    }

    void roles_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        // withStatus() looks for the exact text "initial_status":"draft". A space added after the
        // colon here would leave its variants as drafts, and the cashier's "paid" row would no
        // longer test a refusal.
        const QString document =
            R"({"document_type":"invoice","counterparty_name":"Kato","issue_date":"2026-05-01",)"
            R"("due_date":null,"discount":0,"tax":0,"notes":"","initial_status":"draft",)"
            R"("items":[{"description":"Sugar","quantity":1.0,"unit_price":5500.0}]})";
        const QString status = R"({"status":"paid"})";
        auto withStatus = [](QString body, const char* initial) {
            return body.replace("\"initial_status\":\"draft\"",
                                QString("\"initial_status\":\"%1\"").arg(initial));
        };
        // One body serves all three users, so $OP, like $PRODUCT below, stays a placeholder until
        // roles() fills it in with a fresh number for each row.
        const QString push = R"({"operations":[$OP]})";
        struct Row {
            const char* method;
            const char* path;
            QString body;
            int admin, cashier, viewer;
        };
        // Document 1 is read before any row has created a document, so the server must have it
        // from the start.
        const Row rows[] = {
            {"GET", "/api/v1/documents", "", 200, 200, 403},
            {"GET", "/api/v1/documents/1", "", 200, 200, 403},
            {"POST", "/api/v1/documents", document, 201, 201, 403},
            // Creating a document in a later status than "issued" is a status change.
            {"POST", "/api/v1/documents", withStatus(document, "issued"), 201, 201, 403},
            {"POST", "/api/v1/documents", withStatus(document, "accepted"), 201, 403, 403},
            {"POST", "/api/v1/documents", withStatus(document, "paid"), 201, 403, 403},
            {"POST", "/api/v1/documents", withStatus(document, "cancelled"), 201, 403, 403},
            {"PATCH", "/api/v1/documents/2/status", status, 200, 403, 403},
            {"POST", "/api/v1/billing/print-access/1", "", 200, 200, 403},
            {"POST", "/api/v1/sync/push", push, 200, 200, 200},
            {"POST", "/api/v1/products", "$PRODUCT", 201, 201, 201},
            {"GET", "/api/v1/sales", "", 200, 200, 200},
            {"GET", "/api/v1/sync/pull?after=0", "", 200, 200, 200},
            {"GET", "/api/v1/users/me", "", 200, 200, 200},
        };
        for (const Row& row : rows) {
            QByteArray what = QByteArray(row.method) + " " + row.path;
            // Five requests share a method and path, so the status is cut out of the body, from
            // after the key to the next quote, to give names such as "cashier POST
            // /api/v1/documents as paid".
            if (row.body.contains("initial_status"))
                what += " as " +
                        row.body.section("\"initial_status\":\"", 1).section('"', 0, 0).toUtf8();
            QTest::addRow("admin %s", what.constData())
                << "admin" << row.method << row.path << row.body << row.admin;
            QTest::addRow("cashier %s", what.constData())
                << "cashier" << row.method << row.path << row.body << row.cashier;
            QTest::addRow("viewer %s", what.constData())
                << "viewer" << row.method << row.path << row.body << row.viewer;
        }
    }
    void roles() {
        QFETCH(QString, user);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        // Goes up for every row, with or without a placeholder. In a full run nine requests for
        // three users come before the push rows, so those get perm-28, perm-29 and perm-30.
        std::string unique = std::to_string(++counter);
        body.replace(
            "$OP", QString::fromStdString(saleOperation("perm-" + unique, product, 1, 100).dump()));
        body.replace("$PRODUCT", QString::fromStdString(newProductBody("PERM-" + unique).dump()));
        Reply reply = api->send(method.toStdString(), path.toStdString(), body.toStdString(),
                                tokens[user.toStdString()]);
        QCOMPARE(reply.status, status);
        if (status >= 400)
            QVERIFY(reply.isJsonError());
        // The 200 answers the push as a whole; the sale's own outcome is in results.
        if (path.endsWith("/sync/push"))
            QCOMPARE(reply.json["results"][0]["status"], "accepted");
    }

    // Types decide whether the client offers documents at all: none for a viewer.
    void documentTypesPerRole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("types");
        QTest::newRow("admin") << "admin" << 7;
        QTest::newRow("cashier") << "cashier" << 7;
        QTest::newRow("viewer") << "viewer" << 0;
    }
    void documentTypesPerRole() {
        QFETCH(QString, user);
        QFETCH(int, types);
        Reply reply = api->get("/api/v1/documents/types", tokens[user.toStdString()]);
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.json.is_array());
        // A viewer gets 200 with an empty list, not 403. For the others, seven entries and the
        // seven names looked up below leave no room for an unknown or repeated type.
        QCOMPARE(int(reply.json.size()), types);
        if (types == 0)
            return;
        std::map<std::string, std::string> counterparty;
        for (const Json& type : reply.json)
            counterparty[type["value"]] = type["counterparty_label"];
        QCOMPARE(counterparty["invoice"], "Customer");
        QCOMPARE(counterparty["purchase_order"], "Supplier");
        for (const char* value :
             {"proforma", "quotation", "delivery_note", "credit_note", "receipt"})
            QVERIFY2(counterparty.count(value), value);
    }

    void cleanupTestCase() {
        api.reset();
        QVERIFY(server.stop());
    }

private:
    StandInServer server;
    std::unique_ptr<HttpsApi> api;
    // Keyed by user name, as in the "user" column. Looking up a misspelt name adds an empty token
    // instead of failing.
    std::map<std::string, std::string> tokens;
    std::string product;
    int counter = 0;
};

OSTREL_TEST_GUILESS_MAIN(ServerPermissionsTest)
#include "tst_server_permissions.moc"
