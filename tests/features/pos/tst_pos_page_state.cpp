// The Sell area's state on a real database file: which taps count, the bar's texts, the sale as it
// is stored (payload and stock), a checkout that is whole or absent, the cart's edits, scanned
// codes, the counter's search and the change due.
#include "json_qtest.h"
#include "kit/snack_bar.h"
#include "pos_fixture.h"
#include "test_program.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using Json = nlohmann::ordered_json;

class TestPosPageState : public QObject {
    Q_OBJECT

private slots:
    // A tile takes taps while the stock is greater than the cart quantity; a fractional stock
    // allows the unit that takes it below zero, and that is what is written back.
    void tapsStopAtTheStock_data() {
        QTest::addColumn<double>("stock");
        QTest::addColumn<int>("taps");
        QTest::addColumn<int>("added");
        QTest::addColumn<double>("written");
        QTest::newRow("stock 3") << 3.0 << 4 << 3 << 0.0;
        QTest::newRow("stock 2.5") << 2.5 << 4 << 3 << -0.5;
        QTest::newRow("stock 1") << 1.0 << 2 << 1 << 0.0;
        QTest::newRow("stock 0 is inert") << 0.0 << 2 << 0 << 0.0;
        QTest::newRow("stock -2 is inert") << -2.0 << 1 << 0 << -2.0;
        QTest::newRow("stock 0.5") << 0.5 << 2 << 1 << -0.5;
    }

    void tapsStopAtTheStock() {
        QFETCH(double, stock);
        QFETCH(int, taps);
        QFETCH(int, added);
        QFETCH(double, written);
        PosFixture f({PosFixture::product("p", "Sugar 1 kg", 4500, stock)});
        QCOMPARE(f.tap("p", taps), added);
        QCOMPARE(f.state.cart().quantity("p"), double(added));
        QCOMPARE(f.state.cartMap().value("p", 0).toDouble(), double(added));
        QCOMPARE(f.state.canAdd("p"), false);
        QCOMPARE(f.state.canCheckout(), added > 0);
        runTask(f.state.checkoutAsync());
        QCOMPARE(f.stored("p")["stock_quantity"], written);
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], added > 0 ? 1 : 0);
    }

    void barTexts_data() {
        QTest::addColumn<QList<double>>("prices"); // products p0, p1, ... (stock 100)
        QTest::addColumn<QList<int>>("taps");      // taps per product
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("total");
        QTest::newRow("empty cart") << QList<double>{1000} << QList<int>{0} << "0 items"
                                    << "0";
        QTest::newRow("one unit, no singular") << QList<double>{1000} << QList<int>{1} << "1 items"
                                               << "1000";
        QTest::newRow("12500.5 rounds up")
            << QList<double>{12000, 500.5} << QList<int>{1, 1} << "2 items"
            << "12501";
        QTest::newRow("0.5 away from zero") << QList<double>{0.25} << QList<int>{2} << "2 items"
                                            << "1";
        QTest::newRow("no separators") << QList<double>{1234567} << QList<int>{3} << "3 items"
                                       << "3703701";
        QTest::newRow("0.1 + 0.2") << QList<double>{0.1, 0.2} << QList<int>{1, 1} << "2 items"
                                   << "0";
    }

    void barTexts() {
        QFETCH(QList<double>, prices);
        QFETCH(QList<int>, taps);
        QFETCH(QString, units);
        QFETCH(QString, total);
        std::vector<Json> products;
        for (int i = 0; i < prices.size(); ++i) {
            products.push_back(PosFixture::product("p" + std::to_string(i),
                                                   "Item " + std::to_string(i), prices[i], 100));
        }
        PosFixture f(products);
        for (int i = 0; i < taps.size(); ++i) {
            f.tap(QStringLiteral("p%1").arg(i), taps[i]);
        }
        QCOMPARE(f.state.unitsText(), units);
        QCOMPARE(f.state.totalText(), total);
    }

    // B, B, A with A before B by name: the items follow the list, not the taps. The stored row
    // is checked as text: key order, reals written as 2.0, discount the integer 0, the till's
    // receipt number last.
    void storedSaleFollowsTheProductList() {
        PosFixture f({PosFixture::product("b-id", "Bread", 3000, 10, 4),
                      PosFixture::product("a-id", "Apples", 12000, 10, 1)});
        f.tap("b-id", 2);
        f.tap("a-id");
        QCOMPARE(f.state.total(), 18000.0);
        SnackBar::instance()->dismiss();
        QSignalSpy resets(f.state.products(), &QAbstractItemModel::modelReset);
        runTask(f.state.checkoutAsync());

        const auto outbox = f.query("SELECT * FROM outbox");
        QCOMPARE(outbox.size(), size_t(1));
        const Json& op = outbox.front();
        QCOMPARE(op["operation_type"], "sale.create");
        QCOMPARE(op["attempts"], 0);
        const QString id = QString::fromStdString(op["operation_id"].get<std::string>());
        QVERIFY2(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                    "[0-9a-f]{12}$")
                     .match(id)
                     .hasMatch(),
                 qPrintable(id));
        const QString payload = QString::fromStdString(op["payload_json"].get<std::string>());
        const QRegularExpression form(
            "^\\{\"external_id\":\"" + id +
            "\",\"items\":\\[\\{\"product_id\":\"a-id\",\"quantity\":1\\.0,"
            "\"unit_price\":12000\\.0\\},\\{\"product_id\":\"b-id\",\"quantity\":2\\.0,"
            "\"unit_price\":3000\\.0\\}\\],\"discount\":0,\"payment_method\":\"cash\","
            "\"client_created_at\":\"(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?Z)"
            "\",\"receipt_number\":\"([23456789ABCDEFGHJKMNPQRSTUVWXYZ]{5}-000001)\"\\}$");
        const auto match = form.match(payload);
        QVERIFY2(match.hasMatch(), qPrintable(payload));
        const QDateTime created = QDateTime::fromString(match.captured(1), Qt::ISODateWithMs);
        QVERIFY(qAbs(created.msecsTo(QDateTime::currentDateTimeUtc())) < 60000);
        // The number the receipt prints is the one sent.
        QCOMPARE(f.state.lastReceiptNumber(), match.captured(3));

        // Stock and version from the listed 10 / 4, still active; the cart empty, the tiles
        // reloaded in place, the message shown.
        const Json bread = f.stored("b-id");
        QCOMPARE(bread["stock_quantity"], 8.0);
        QCOMPARE(bread["version"], 5);
        QCOMPARE(bread["is_active"], 1);
        QCOMPARE(f.stored("a-id")["stock_quantity"], 9.0);
        QVERIFY(f.state.cart().isEmpty());
        QCOMPARE(f.state.unitsText(), QStringLiteral("0 items"));
        QVERIFY(!f.state.canCheckout());
        ProductListModel* model = f.state.products();
        QCOMPARE(model->at(model->indexOfId("b-id")).stockQuantity, 8.0);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(SnackBar::instance()->text(),
                 QStringLiteral("Sale saved. It will sync automatically."));
        QVERIFY(SnackBar::instance()->shown());
    }

    // A product changed by a pull after the last load keeps that change: the sale lowers the
    // stored stock. The cart survives a load.
    void checkoutLowersTheStoredRow() {
        PosFixture f({PosFixture::product("p", "Rice 5 kg", 25000, 10, 4)});
        f.tap("p", 2);
        Json pulled = PosFixture::product("p", "Rice 5 kg", 26000, 30, 9);
        runTask(f.database.upsertProduct(pulled));
        runTask(f.state.load());
        QCOMPARE(f.state.cart().quantity("p"), 2.0);
        QCOMPARE(f.state.total(), 52000.0); // the listed price
        runTask(f.state.checkoutAsync());
        QCOMPARE(f.stored("p")["stock_quantity"], 28.0);
        QCOMPARE(f.stored("p")["version"], 10);
    }

    // A product deactivated by a pull and read again while in the cart is not sold: its units
    // still count, its value does not, and a cart holding nothing else records no empty sale.
    void productThatLeftTheListIsNotSold() {
        PosFixture f({PosFixture::product("a", "Apples", 1000, 5),
                      PosFixture::product("b", "Bread", 2000, 5)});
        f.tap("b", 2);
        Json gone = PosFixture::product("b", "Bread", 2000, 5);
        gone["is_active"] = false;
        runTask(f.database.upsertProduct(gone));
        runTask(f.state.load());
        QCOMPARE(f.state.unitsText(), QStringLiteral("2 items"));
        QCOMPARE(f.state.total(), 0.0);
        QVERIFY(!f.state.canCheckout());
        runTask(f.state.checkoutAsync());
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 0);

        f.tap("a");
        QVERIFY(f.state.canCheckout());
        runTask(f.state.checkoutAsync());
        const auto outbox = f.query("SELECT payload_json FROM outbox");
        QCOMPARE(outbox.size(), size_t(1));
        QCOMPARE(Json::parse(outbox.front()["payload_json"].get<std::string>())["items"].size(),
                 size_t(1));
        QCOMPARE(f.stored("b")["stock_quantity"], 5.0);
    }

    // A write refused at the first statement (the database read-only) or part-way (a product row
    // refused after the operation and the first product were written): nothing of the sale is
    // stored, the cart keeps its contents, and the next checkout goes through. The receipt number
    // is reserved before the sale is written: a sale refused after that skips its number, and the
    // next sale never gets it.
    void failedCheckoutLeavesEverythingAsItWas_data() {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("nextNumber"); // the running part of the next sale's number
        QTest::newRow("read-only") << "PRAGMA query_only = 1"
                                   << "PRAGMA query_only = 0"
                                   << "000001";
        QTest::newRow("second product refused")
            << "CREATE TRIGGER refuse BEFORE UPDATE ON products WHEN OLD.id = 'b' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END"
            << "DROP TRIGGER refuse"
            << "000002";
        QTest::newRow("journal line refused")
            << "CREATE TRIGGER refuse BEFORE INSERT ON sale_journal_lines WHEN NEW.line = 2 "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END"
            << "DROP TRIGGER refuse"
            << "000002";
    }

    void failedCheckoutLeavesEverythingAsItWas() {
        QFETCH(QString, refusal);
        QFETCH(QString, undo);
        QFETCH(QString, nextNumber);
        PosFixture f({PosFixture::product("a", "Apples", 1000, 5),
                      PosFixture::product("b", "Bread", 2000, 5),
                      PosFixture::product("c", "Cheese", 3000, 5)});
        f.tap("a", 2);
        f.tap("b");
        f.tap("c");
        f.exec(refusal.toStdString());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, runTask(f.state.checkoutAsync()));
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 0);
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM sale_journal").front()["n"], 0);
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM sale_journal_lines").front()["n"], 0);
        for (const char* id : {"a", "b", "c"}) {
            QCOMPARE(f.stored(id)["stock_quantity"], 5.0);
            QCOMPARE(f.stored(id)["version"], 1);
        }
        QCOMPARE(f.state.unitsText(), QStringLiteral("4 items"));
        QVERIFY(!f.state.checkingOut());
        QVERIFY(f.state.canCheckout());
        QCOMPARE(f.state.lastReceiptNumber(), QString());

        f.exec(undo.toStdString());
        runTask(f.state.checkoutAsync());
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 1);
        QCOMPARE(f.stored("a")["stock_quantity"], 3.0);
        const QString number =
            QString::fromStdString(f.queuedPayload()["receipt_number"].get<std::string>());
        QCOMPARE(number.section('-', 1), nextNumber);
        QCOMPARE(f.state.lastReceiptNumber(), number);
    }

    // Two quick presses record one sale; a tap while the sale is written is refused, because
    // the cart is emptied once the write is done.
    void secondPressWhileWritingDoesNothing() {
        PosFixture f({PosFixture::product("p", "Milk", 1500, 5)});
        f.tap("p");
        QSignalSpy busy(&f.state, &PosPageState::checkingOutChanged);
        f.state.checkout();
        QVERIFY(f.state.checkingOut());
        QVERIFY(!f.state.canCheckout());
        f.state.checkout();
        QVERIFY(!f.state.addToCart("p"));
        QTRY_VERIFY(!f.state.checkingOut());
        QCOMPARE(busy.count(), 2);
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 1);
        QCOMPARE(f.stored("p")["stock_quantity"], 4.0);
        QVERIFY(f.state.addToCart("p"));
    }

    // Lower, raise, remove and lower to nothing; the raise keeps to the stock. The lines show
    // what the cart holds in the order it was filled, and the sale recorded afterwards is exactly
    // that cart, its items in list order (key order and types as stored). The lines change in
    // place throughout: never a reset, which would throw a list's view back to its start.
    void cartEdits() {
        PosFixture f({PosFixture::product("a", "Apples", 1000, 2),
                      PosFixture::product("b", "Bread", 2500.5, 10),
                      PosFixture::product("c", "Cheese", 3000, 5)});
        QAbstractItemModelTester tester(f.state.cartLines(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(f.state.cartLines(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(f.state.cartLines(), &QAbstractItemModel::dataChanged);
        f.tap("b", 3);
        f.tap("c", 2);
        f.tap("a");
        QVERIFY(f.state.raise("a"));
        QVERIFY(!f.state.raise("a")); // stock 2
        QVERIFY(f.state.lower("b"));
        QVERIFY(f.state.remove("c"));
        QVERIFY(!f.state.remove("c"));
        QVERIFY(!f.state.lower("c"));

        auto lineTexts = [&f] {
            QStringList texts;
            for (const CartLineModel::Line& line : f.state.cartLines()->lines()) {
                texts << QStringLiteral("%1 %2 x%3 = %4 %5")
                             .arg(line.productId, line.name, line.quantityText, line.amountText,
                                  line.canRaise ? "+" : "-");
            }
            return texts;
        };
        QCOMPARE(lineTexts(), (QStringList{"b Bread x2 = 5001 +", "a Apples x2 = 2000 -"}));
        QCOMPARE(f.state.unitsText(), QStringLiteral("4 items"));
        QCOMPARE(f.state.totalText(), QStringLiteral("7001"));

        // Lowered to nothing, the product leaves the cart and its tile takes taps again.
        QVERIFY(f.state.lower("a"));
        QVERIFY(f.state.lower("a"));
        QCOMPARE(f.state.cart().quantity("a"), 0.0);
        QVERIFY(!f.state.cartMap().contains("a"));
        QCOMPARE(lineTexts(), (QStringList{"b Bread x2 = 5001 +"}));
        QVERIFY(f.state.canAdd("a"));
        f.tap("a");

        runTask(f.state.checkoutAsync());
        const QString payload = QString::fromStdString(
            f.query("SELECT payload_json FROM outbox").front()["payload_json"].get<std::string>());
        QVERIFY2(payload.contains(
                     "\"items\":[{\"product_id\":\"a\",\"quantity\":1.0,\"unit_price\":1000.0},"
                     "{\"product_id\":\"b\",\"quantity\":2.0,\"unit_price\":2500.5}],"
                     "\"discount\":0,\"payment_method\":\"cash\","),
                 qPrintable(payload));
        QCOMPARE(f.stored("b")["stock_quantity"], 8.0);
        QCOMPARE(f.stored("c")["stock_quantity"], 5.0);
        QCOMPARE(f.state.cartLines()->count(), 0);
        QCOMPARE(resets.count(), 0);
        QVERIFY(changes.count() > 0);
    }

    // Units scanned while a sale is written (their look-up waits behind the write) go into the
    // next cart once it is written, priced and limited by the lowered stock; a unit the sale
    // took the last stock of is refused with a message. The sale holds only the cart it was
    // pressed for.
    void scansDuringCheckoutGoIntoTheNextCart() {
        PosFixture f({PosFixture::product("a", "Apples", 1000, 5, "6001"),
                      PosFixture::product("b", "Bread", 2000, 1, "6002"),
                      PosFixture::product("c", "Cheese", 3000, 5, "6003")});
        f.tap("a", 2);
        f.tap("b");
        SnackBar::instance()->dismiss();
        f.state.checkout();
        QVERIFY(f.state.checkingOut());
        for (const char* code : {"6003", "6001", "6002", "6003"}) {
            f.state.scan(QString::fromLatin1(code));
        }
        QTRY_VERIFY(!f.state.checkingOut());
        QTRY_COMPARE(f.state.cart().units(), 3.0);
        QCOMPARE(f.state.cart().quantity("c"), 2.0);
        QCOMPARE(f.state.cart().quantity("a"), 1.0);
        QCOMPARE(f.state.cart().quantity("b"), 0.0);
        QCOMPARE(SnackBar::instance()->text(),
                 QStringLiteral("Not added, no more in stock: Bread"));
        QCOMPARE(f.state.cartLines()->count(), 2);
        QCOMPARE(f.state.total(), 7000.0);

        const Json items = f.queuedPayload()["items"];
        QCOMPARE(items.size(), size_t(2));
        QCOMPARE(items[0]["product_id"], "a");
        QCOMPARE(items[0]["quantity"], 2.0);
        QCOMPARE(f.stored("a")["stock_quantity"], 3.0);
        QCOMPARE(f.stored("c")["stock_quantity"], 5.0);
    }

    // Edits wait while a sale is written: the cart is emptied once the write is done.
    void noEditsWhileWriting() {
        PosFixture f({PosFixture::product("p", "Milk", 1500, 5)});
        f.tap("p", 2);
        f.state.checkout();
        QVERIFY(!f.state.lower("p"));
        QVERIFY(!f.state.remove("p"));
        QVERIFY(!f.state.raise("p"));
        QTRY_VERIFY(!f.state.checkingOut());
        QCOMPARE(f.stored("p")["stock_quantity"], 3.0);
    }

    // A code is the barcode exactly, else the SKU exactly, of an active product; one unit is
    // added under the stock rule; anything else is an unknown code.
    void scannedCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("added"); // product id, or "" for the unknown-code message
        QTest::newRow("barcode") << "6001"
                                 << "b";
        QTest::newRow("sku") << "SKU-m"
                             << "m";
        QTest::newRow("barcode before another's sku") << "SHARED"
                                                      << "s2";
        QTest::newRow("case counts") << "sku-m"
                                     << "";
        QTest::newRow("no partial match") << "600"
                                          << "";
        QTest::newRow("blanks count") << " 6001"
                                      << "";
        QTest::newRow("inactive product") << "SKU-x"
                                          << "";
        QTest::newRow("stock 0: nothing, and a word why") << "SKU-z"
                                                          << "-";
    }

    void scannedCodes() {
        QFETCH(QString, code);
        QFETCH(QString, added);
        Json inactive = PosFixture::product("x", "Old jam", 900, 5);
        inactive["is_active"] = false;
        Json shared = PosFixture::product("s1", "Aaa first by name", 100, 5);
        shared["sku"] = "SHARED";
        PosFixture f({PosFixture::product("b", "Bread", 2500, 5, "6001"),
                      PosFixture::product("m", "Milk", 1500, 5), inactive, shared,
                      PosFixture::product("s2", "Zzz last by name", 200, 5, "SHARED"),
                      PosFixture::product("z", "Sold out", 300, 0)});
        SnackBar::instance()->dismiss();
        runTask(f.state.scanAsync(code));
        if (added.isEmpty()) {
            QVERIFY(f.state.cart().isEmpty());
            QCOMPARE(SnackBar::instance()->text(), "No product with code " + code);
            QVERIFY(SnackBar::instance()->shown());
        } else if (added == "-") {
            QVERIFY(f.state.cart().isEmpty());
            QCOMPARE(SnackBar::instance()->text(), "Not added, no more in stock: Sold out");
            QVERIFY(SnackBar::instance()->shown());
        } else {
            QCOMPARE(f.state.cart().entries().size(), size_t(1));
            QCOMPARE(f.state.cart().quantity(added), 1.0);
            QVERIFY(!SnackBar::instance()->shown());
        }
    }

    // Scans stop at the stock like taps, and the refused one says so; a product stored after the
    // list was read (a pull) is read in and added.
    void scansKeepToTheStock() {
        PosFixture f({PosFixture::product("b", "Bread", 2500, 2, "6001")});
        SnackBar::instance()->dismiss();
        for (int i = 0; i < 2; ++i) {
            runTask(f.state.scanAsync("6001"));
        }
        QVERIFY(!SnackBar::instance()->shown());
        runTask(f.state.scanAsync("6001"));
        QCOMPARE(f.state.cart().quantity("b"), 2.0);
        QCOMPARE(SnackBar::instance()->text(),
                 QStringLiteral("Not added, no more in stock: Bread"));

        runTask(f.database.upsertProduct(PosFixture::product("n", "New tea", 800, 4, "7002")));
        runTask(f.state.scanAsync("7002"));
        QCOMPARE(f.state.cart().quantity("n"), 1.0);
        QCOMPARE(f.state.total(), 5800.0);
    }

    // The search narrows the tiles (name, SKU or barcode, as in the stock list) and leaves the
    // cart, its total and the sale alone; Enter adds the only match; a checkout's reload keeps
    // the search and shows the lowered stock among the matches.
    void search() {
        PosFixture f({PosFixture::product("a", "Apples", 1000, 5),
                      PosFixture::product("b", "Brown bread", 2500, 5, "6001"),
                      PosFixture::product("c", "White bread", 2000, 5)});
        f.tap("a");
        auto shownIds = [&f] {
            QStringList ids;
            for (int i = 0; i < f.state.tiles()->count(); ++i) {
                ids << f.state.tiles()->at(i).id;
            }
            return ids;
        };
        f.state.setSearchText("BREAD");
        QTRY_COMPARE(shownIds(), (QStringList{"b", "c"}));
        f.state.acceptSearch(); // two matches: nothing
        QCOMPARE(f.state.unitsText(), QStringLiteral("1 items"));
        QCOMPARE(f.state.total(), 1000.0);

        for (const char* text : {"600", "SKU-c"}) {
            f.state.setSearchText(QString::fromLatin1(text));
            f.state.acceptSearch(); // before the matches are read: added once they are
            QTRY_COMPARE(f.state.cart().entries().size(), size_t(2));
            f.state.remove(f.state.cart().entries().back().productId);
        }
        f.state.setSearchText("white");
        QTRY_COMPARE(shownIds(), (QStringList{"c"}));
        f.state.acceptSearch();
        QTRY_COMPARE(f.state.cart().quantity("c"), 1.0);

        runTask(f.state.checkoutAsync());
        QCOMPARE(f.state.searchText(), QStringLiteral("white"));
        QCOMPARE(shownIds(), (QStringList{"c"}));
        QCOMPARE(f.state.tiles()->at(0).stockQuantity, 4.0);
        QCOMPARE(f.queuedPayload()["items"].size(), size_t(2)); // apples and white bread

        f.state.clearSearch();
        QCOMPARE(shownIds(), (QStringList{"a", "b", "c"}));
    }

    // "Cash received" against the total as the bar shows it; nothing for a blank or a text that
    // is no number; emptied with the cart.
    void changeDue_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("missing");
        QTest::newRow("exact") << 12000.0 << "12000"
                               << "Change 0" << false;
        QTest::newRow("more") << 12000.0 << " 20000 "
                              << "Change 8000" << false;
        QTest::newRow("less") << 12000.0 << "10000"
                              << "Missing 2000" << true;
        QTest::newRow("total 12500.5 shows 12501") << 12500.5 << "13000"
                                                   << "Change 499" << false;
        QTest::newRow("decimal cash") << 1000.0 << "1000.4"
                                      << "Change 0" << false;
        QTest::newRow("not a number") << 12000.0 << "12,000"
                                      << "" << false;
        QTest::newRow("letters") << 12000.0 << "abc"
                                 << "" << false;
        QTest::newRow("empty") << 12000.0 << ""
                               << "" << false;
    }

    void changeDue() {
        QFETCH(double, price);
        QFETCH(QString, received);
        QFETCH(QString, shown);
        QFETCH(bool, missing);
        PosFixture f({PosFixture::product("p", "Rice 5 kg", price, 10)});
        f.tap("p");
        f.state.setCashReceived(received);
        QCOMPARE(f.state.changeText(), shown);
        QCOMPARE(f.state.changeMissing(), missing);
        runTask(f.state.checkoutAsync());
        QCOMPARE(f.state.cashReceived(), QString());
        QCOMPARE(f.state.changeText(), QString());
        QCOMPARE(f.queuedPayload().dump().find("received"), std::string::npos);
    }

    // The area goes away while its sale is written: the sale is stored whole, and nothing
    // touches the gone state or shows a message.
    void areaGoneDuringCheckout() {
        PosFixture f({PosFixture::product("p", "Milk", 1500, 5)});
        auto state = std::make_unique<PosPageState>();
        state->setDatabase(&f.database);
        runTask(state->load());
        QVERIFY(state->addToCart("p"));
        SnackBar::instance()->dismiss();
        QCoro::Task<void> running = state->checkoutAsync();
        state.reset();
        runTask(std::move(running));
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 1);
        QCOMPARE(f.stored("p")["stock_quantity"], 4.0);
        QVERIFY(!SnackBar::instance()->shown());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestPosPageState)
#include "tst_pos_page_state.moc"
