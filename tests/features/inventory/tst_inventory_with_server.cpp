// The stock area's server side: an adjustment recorded with the server stopped and delivered by
// the next synchronisation (real stand-in server), and new products (real stand-in server for the
// real outcomes, a scripted responder for exact request bodies and replies it never gives).
#include "capture_server.h"
#include "inventory_fixture.h"
#include "json_qtest.h"
#include "kit/snack_bar.h"
#include "sync_fixture.h"
#include "test_program.h"

#include <QSignalSpy>

using Json = nlohmann::ordered_json;
using Fields = NewProductFormState::Fields;

// Apart from the plain checks of failure texts, the tests build a server or responder, a
// SyncFixture aimed at it and then a StockArea, which works InventoryPageState through its dialogs
// as a user would. An outcome is checked from several sides: the list in the state, the product
// table and outbox in the local database, and the stock or the requests at the server. The order
// matters, because StockArea loads its list while it is constructed and so shows what the database
// holds at that moment. Anything that should be in the first list has to be synchronised before.
Q_DECLARE_METATYPE(Fields)

namespace {

// The stock area on a SyncFixture's services.
struct StockArea {
    // The state gets pointers into the fixture, so declare the fixture first and let it outlive
    // the area. The load is waited for here, which lets a test read products() straight after
    // construction.
    explicit StockArea(SyncFixture& f) {
        state.setApi(&f.api);
        state.setDatabase(&f.database);
        state.setSync(&f.sync);
        state.start();
        runTask(state.load());
    }
    // Gives a copy, which stays valid when a later load replaces the list. The result is empty for
    // a product that is not listed, so callers that dereference it must know that it is there.
    std::optional<ProductRow> listed(const QString& id) const {
        for (const ProductRow& product : state.products()) {
            if (product.id == id) {
                return product;
            }
        }
        return std::nullopt;
    }
    // Adjusts a listed product through its dialog and waits until it is recorded.
    void adjust(const QString& id, int movement, const QString& quantity, const QString& reason) {
        // The product must be listed, since the lookup is dereferenced unchecked. The task is
        // started first because that opens the dialog filled in below; waiting for it before
        // confirm() would wait for an answer that nobody gives.
        auto task = state.adjustAsync(*listed(id));
        // Index 0 adds to the stock and index 1 takes from it, as the before + 5 and before + 3
        // checks in the first test show.
        state.adjustment()->setMovementIndex(movement);
        state.adjustment()->setQuantityText(quantity);
        state.adjustment()->setReasonText(reason);
        state.adjustment()->confirm();
        runTask(std::move(task));
    }
    // Fills in the new-product form, confirms it and waits for the outcome; gives the message.
    QString add(const Fields& fields) {
        // Clears the message of an earlier call, so that the text returned below can only come
        // from this one.
        SnackBar::instance()->dismiss();
        auto task = state.addProductAsync();
        state.productForm()->setFields(fields);
        state.productForm()->confirm();
        runTask(std::move(task));
        // An empty string means that no message was shown at all.
        return SnackBar::instance()->shown() ? SnackBar::instance()->text() : QString();
    }
    InventoryPageState state;
};

// Asks the server itself and not the local database, so a test can tell a delivered change from
// one that is only recorded. The server must be running, and its reply must hold a numeric stock,
// or get<double>() throws.
double serverStock(SyncFixture& f, const QString& id) {
    const QString path = QStringLiteral("/products/") + id;
    return runTask(f.api.client().get(path)).data["stock_quantity"].get<double>();
}

// The barcode, cost price, opening stock and low-stock level keep the defaults of Fields; the
// first row of newProductRequest_data shows what those become in a request.
Fields form(const char* name, const char* sku, const char* price) {
    Fields fields;
    fields.name = QString::fromUtf8(name);
    fields.sku = QString::fromUtf8(sku);
    fields.sellingPrice = QString::fromUtf8(price);
    return fields;
}

} // namespace

class TestInventoryWithServer : public QObject {
    Q_OBJECT

private slots:
    // Recorded with the server stopped: shown at once, kept in the outbox through a failed
    // synchronisation, delivered once when the server is back. Online, the adjustment's own
    // synchronisation delivers it.
    void adjustmentReachesTheServerOnce() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        runTask(f.api.login("cashier", "cashier123"));
        runTask(f.sync.sync());
        StockArea area(f);
        QVERIFY(!area.state.products().empty());
        const ProductRow product = area.state.products().front();
        const double before = serverStock(f, product.id);
        // Both sides agree at the start, so a later difference comes from the adjustments made
        // here.
        QCOMPARE(product.stockQuantity, before);

        // Read before the stop, because the fixture's address was fixed when it was built: the
        // server has to come back on the same port to be found again.
        const int port = server.port();
        server.stop();
        area.adjust(product.id, 0, "5", "Delivery 12");
        QCOMPARE(area.listed(product.id)->stockQuantity, before + 5);
        // The local version rises together with the stock, before the server has heard of the
        // change.
        QCOMPARE(area.listed(product.id)->version, product.version + 1);
        // adjust() returns once the change is recorded and does not wait for its delivery, hence
        // the polling. Checking the outbox only after the offline state proves that the failed
        // attempt kept the operation.
        QTRY_VERIFY(f.heard.contains(SyncState::offline)); // the sync it started
        QCOMPARE(f.outboxIds().size(), size_t(1));

        QVERIFY(server.start({"--port", QString::number(port)}));
        runTask(f.sync.sync());
        QCOMPARE(f.outboxIds().size(), size_t(0));
        QCOMPARE(serverStock(f, product.id), before + 5);
        // A second run with an empty outbox must change nothing; an operation delivered twice
        // would give before + 10.
        runTask(f.sync.sync());
        QCOMPARE(serverStock(f, product.id), before + 5);

        // Takes 2 from before + 5, which leaves before + 3. The reason may be left empty.
        area.adjust(product.id, 1, "2", "");
        QTRY_COMPARE(f.outboxIds().size(), size_t(0));
        // The outbox can be empty while the synchronisation is still at work, so its end is
        // awaited before the list is read again.
        QTRY_VERIFY(!f.sync.isRunning());
        QCOMPARE(serverStock(f, product.id), before + 3);
        runTask(area.state.load());
        QCOMPARE(area.listed(product.id)->stockQuantity, before + 3);
    }

    // The refresh gesture waits for a synchronisation and then reads the list again: a product
    // created elsewhere shows, and the indicator stops.
    void refreshSyncsThenReads() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        runTask(f.api.login("admin", "admin123"));
        StockArea area(f);
        // Signing in alone brings no products; the local table stays empty until something
        // synchronises.
        QCOMPARE(area.state.products().size(), size_t(0));
        const Json body = {{"name", "Pawpaw"}, {"sku", "PW-1"}, {"selling_price", 800.0}};
        const QString path = QStringLiteral("/products");
        // Posted through the bare client, past the page state and the local database, so the
        // product can reach the list only by way of the refresh.
        runTask(f.api.client().post(path, body));

        QSignalSpy refreshing(&area.state, &InventoryPageState::refreshingChanged);
        runTask(area.state.refreshAsync());
        // Two changes: the indicator goes on once and off once.
        QCOMPARE(refreshing.count(), 2);
        QVERIFY(!area.state.refreshing());
        // More than the posted product arrives, so the refresh fetched the server's other products
        // as well.
        QVERIFY(area.state.products().size() > 1);
        QStringList names;
        for (const ProductRow& product : area.state.products()) {
            names << product.name;
        }
        QVERIFY(names.contains("Pawpaw"));
    }

    // Exact request bodies, and replies that cannot be stored, against a scripted responder.
    void newProductRequest_data() {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QByteArray>("reply");
        // A "*" here means that one request must be sent but its body is not compared.
        QTest::addColumn<QByteArray>("sent"); // empty: nothing sent
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stored");

        // The rows that succeed share this reply whatever was typed, so the stored product is seen
        // to come from the server's answer and not from the form.
        const QByteArray record =
            R"({"id":"new-1","name":"Tea","sku":"T-1","barcode":null,"selling_price":1500.0,)"
            R"("cost_price":0.0,"stock_quantity":0.0,"low_stock_level":5.0,"is_active":true,)"
            R"("version":1,"updated_at":"2024-05-01T09:30:00Z","category":"drinks"})";
        const QString added = QString::fromLatin1(newproduct::addedMessage);
        const QString incomplete = QString::fromLatin1(newproduct::incompleteMessage);
        const QString unusable = QString::fromLatin1(newproduct::unusableReplyMessage);

        QTest::newRow("defaults sent as reals, blank barcode as null")
            << form(" Tea ", " T-1 ", "1500") << record
            << QByteArray(R"({"name":"Tea","sku":"T-1","barcode":null,"selling_price":1500.0,)"
                          R"("cost_price":0.0,"opening_stock":0.0,"low_stock_level":5.0})")
            << added << true;
        // Signs and exponents are read: "-2.5e3" goes out as -2500.0. Negative values are not held
        // back by the form, and the barcode is trimmed to "6001".
        Fields typed = form("Tea", "T-1", "-2.5e3");
        typed.barcode = "  6001 ";
        typed.costPrice = "1200.5";
        typed.openingStock = "12";
        typed.lowStockLevel = "-1";
        QTest::newRow("typed values")
            << typed << record
            << QByteArray(R"({"name":"Tea","sku":"T-1","barcode":"6001","selling_price":-2500.0,)"
                          R"("cost_price":1200.5,"opening_stock":12.0,"low_stock_level":-1.0})")
            << added << true;
        // Only the selling price has to be readable. An empty cost and the stock "ten" become 0.0,
        // and "2,5" becomes the default level of 5.0, not 2.5.
        Fields unreadable = form("Tea", "T-1", "0");
        unreadable.barcode = "   ";
        unreadable.costPrice = "";
        unreadable.openingStock = "ten";
        unreadable.lowStockLevel = "2,5";
        QTest::newRow("unreadable numbers fall back")
            << unreadable << record
            << QByteArray(R"({"name":"Tea","sku":"T-1","barcode":null,"selling_price":0.0,)"
                          R"("cost_price":0.0,"opening_stock":0.0,"low_stock_level":5.0})")
            << added << true;

        QTest::newRow("untouched form")
            << Fields{} << record << QByteArray() << incomplete << false;
        QTest::newRow("blank name")
            << form("  ", "T-1", "1500") << record << QByteArray() << incomplete << false;
        QTest::newRow("blank SKU")
            << form("Tea", " \t", "1500") << record << QByteArray() << incomplete << false;
        // The same kind of comma that makes the low-stock level fall back stops the whole form
        // when it is in the selling price.
        QTest::newRow("price with a comma")
            << form("Tea", "T-1", "1500,5") << record << QByteArray() << incomplete << false;

        QTest::newRow("reply not an object")
            << form("Tea", "T-1", "1") << QByteArray("[]") << QByteArray("*") << unusable << false;
        // replace() changes the array it is called on, so each row edits its own copy of the
        // record.
        QTest::newRow("reply without id")
            << form("Tea", "T-1", "1") << QByteArray(record).replace(R"("id":"new-1",)", "")
            << QByteArray("*") << unusable << false;
        QTest::newRow("reply with a numeric SKU")
            << form("Tea", "T-1", "1") << QByteArray(record).replace(R"("T-1")", "7")
            << QByteArray("*") << unusable << false;
        QTest::newRow("reply without a stock")
            << form("Tea", "T-1", "1") << QByteArray(record).replace(R"("stock_quantity":0.0,)", "")
            << QByteArray("*") << unusable << false;
        QTest::newRow("reply not JSON") << form("Tea", "T-1", "1") << QByteArray("{oops")
                                        << QByteArray("*") << unusable << false;
    }
    void newProductRequest() {
        QFETCH(Fields, fields);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, sent);
        QFETCH(QString, message);
        QFETCH(bool, stored);

        CaptureServer responder;
        // The status reports success in every row, so a row that fails after sending does so
        // because of the reply's body alone.
        responder.status = 201;
        responder.body = reply;
        SyncFixture f(QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(responder.port())));
        StockArea area(f);
        QCOMPARE(area.add(fields), message);
        if (sent.isEmpty()) {
            // Holds for the whole run, so loading the area sends no request either.
            QCOMPARE(responder.requests.size(), 0);
        } else {
            QCOMPARE(responder.requests.size(), 1);
            QCOMPARE(responder.requests[0].method, QByteArray("POST"));
            QCOMPARE(responder.requests[0].path, QByteArray("/api/v1/products"));
            if (sent != "*") {
                QCOMPARE(responder.requests[0].body, sent);
            }
        }
        // The table is read separately from the page's list, so a product that reached only one of
        // them fails the test.
        const auto products = runTask(f.database.products());
        QCOMPARE(products.size(), size_t(stored ? 1 : 0));
        QCOMPARE(area.state.products().size(), size_t(stored ? 1 : 0));
        if (stored) {
            // The stored row differs from the reply in two ways: "category" is dropped, as the
            // table has no such column, and is_active is 1 instead of true.
            QCOMPARE(products[0], Json::parse(R"({"id":"new-1","name":"Tea","sku":"T-1",)"
                                              R"("barcode":null,"selling_price":1500.0,)"
                                              R"("cost_price":0.0,"stock_quantity":0.0,)"
                                              R"("low_stock_level":5.0,"is_active":1,)"
                                              R"("version":1,)"
                                              R"("updated_at":"2024-05-01T09:30:00Z"})"));
        }
        QCOMPARE(f.outboxIds().size(), size_t(0));
    }

    // The real server: the created product is stored and listed at once, nothing is queued and
    // no synchronisation starts; a taken SKU shows the server's reason; a stopped server and an
    // ended session show what happened.
    void newProductWithTheServer() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        runTask(f.api.login("cashier", "cashier123"));
        StockArea area(f);
        // The search stays set for the rest of the test, so the new product is listed only because
        // its name matches.
        area.state.setSearchText("mango");
        runTask(area.state.load());
        QCOMPARE(area.state.products().size(), size_t(0));

        Fields fields = form("Mango juice 1L", "MJ-1", "3500");
        fields.barcode = " ";
        QCOMPARE(area.add(fields), QString::fromLatin1(newproduct::addedMessage));
        QCOMPARE(area.state.products().size(), size_t(1));
        const ProductRow created = area.state.products().front();
        QCOMPARE(created.name, "Mango juice 1L");
        QVERIFY(!created.barcode);
        QCOMPARE(created.sellingPrice, 3500.0);
        QCOMPARE(created.costPrice, 0.0);
        QCOMPARE(created.stockQuantity, 0.0);
        QCOMPARE(created.lowStockLevel, 5.0);
        QCOMPARE(area.state.visibleProducts()->count(), 1);
        QCOMPARE(f.outboxIds().size(), size_t(0));
        // Gives a synchronisation wrongly started by the creation time to report a state before
        // the list of states is checked.
        f.settle();
        QCOMPARE(f.heard, QList<SyncState>());
        QCOMPARE(serverStock(f, created.id), 0.0);

        // The same SKU again: the server's reason, nothing stored.
        QCOMPARE(area.add(form("Mango juice 2L", "MJ-1", "6000")),
                 "The SKU MJ-1 is already in use.");
        QCOMPARE(runTask(f.database.products(QStringLiteral("mango"))).size(), size_t(1));

        // A session the server no longer accepts ends; the server says why. the server says why.
        QSignalSpy expired(&f.api, &ApiClient::sessionEvents);
        // The token's expiry lies an hour ahead, so its age gives the client no reason to turn it
        // down and the refusal has to come from the server.
        runTask(f.env.tokens.write(ApiClient::tokenName,
                                   makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + 3600)));
        QCOMPARE(area.add(form("Papaya", "PP-1", "2000")), "Sign-in required or session expired.");
        // The event may arrive after add() has returned, so it is polled for; the stored token
        // must be gone as well.
        QTRY_COMPARE(expired.count(), 1);
        QVERIFY(!runTask(f.env.tokens.read(ApiClient::tokenName)));

        server.stop();
        // No token is stored any more, yet the message is about the connection and not about
        // signing in.
        QCOMPARE(area.add(form("Papaya", "PP-1", "2000")),
                 "No connection to the server. Check the connection and try again.");
        QCOMPARE(runTask(f.database.products()).size(), size_t(1));
    }

    void failureMessages() {
        QCOMPARE(newproduct::failureMessage(ApiError(ApiErrorKind::connectionTimeout, "x")),
                 "The server did not answer in time. Try again.");
        QCOMPARE(newproduct::failureMessage(ApiError(ApiErrorKind::other, "x", 500, "oops")),
                 "The server could not add the product. Try again later.");
        // A reason sent by the server under "error" is shown with its first letter made a capital;
        // the other replies here get a fixed text chosen by kind or status.
        QCOMPARE(newproduct::failureMessage(ApiError(ApiErrorKind::other, "x", 422,
                                                     Json{{"error", "price is too high!"}})),
                 "Price is too high!");
        QCOMPARE(newproduct::failureMessage(ApiError(ApiErrorKind::other, "x", 404, nullptr)),
                 "The server did not accept the product.");
        QCOMPARE(newproduct::failureMessage(ApiError(ApiErrorKind::other, "x", 401, "")),
                 "Your session has ended. Sign in again.");
        // Only the leading "Exception: " is removed; a later one belongs to the text and stays.
        QCOMPARE(newproduct::failureText("Exception: disk full; Exception: again"),
                 "disk full; Exception: again");
    }
};

OSTREL_TEST_GUILESS_MAIN(TestInventoryWithServer)
#include "tst_inventory_with_server.moc"
