// Carts parked at the counter: kept on the real database file across a restart and a sign-out,
// checked against the products as they are when resumed, leaving stock and outbox alone; the
// stored form of a cart; the keys and the list in the Sell area's view, offscreen.
#include "app_root.h"
#include "features/auth/login_page_state.h"
#include "features/pos/parked_cart_codec.h"
#include "features/pos/pos_page_state.h"
#include "json_qtest.h"
#include "kit/snack_bar.h"
#include "pos_fixture.h"
#include "run_task.h"
#include "shell/home_shell_state.h"
#include "stand_in_server.h"
#include "test_env.h"
#include "test_program.h"
#include "ui_test_support.h"

#include <QSignalSpy>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {

// A till on the database file in `folder`: its database and the Sell area's state, loaded. Made
// anew on the same folder, it is the till after a restart.
struct Till {
    explicit Till(const QString& folder) : database(folder) {
        state.setDatabase(&database);
        runTask(state.load());
        runTask(state.parkedCarts()->reload());
    }

    std::vector<Json> query(const std::string& sql) {
        DatabaseWorker* worker = runTask(database.instance());
        return runTask(worker->run([sql](SqliteConnection& c) { return c.query({sql, {}}); }));
    }
    QList<ParkedCartEntry> parked() {
        return state.parkedCarts()->entries()->rows<ParkedCartEntry>();
    }
    // The cart as product id -> quantity, in cart order.
    QList<QPair<QString, double>> cart() const {
        QList<QPair<QString, double>> lines;
        for (const Cart::Entry& entry : state.cart().entries()) {
            lines.append({entry.productId, entry.quantity});
        }
        return lines;
    }

    LocalDatabase database;
    PosPageState state;
};

using CartLines = QList<QPair<QString, double>>;

} // namespace

class TestParkedCarts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpUiTests(); }

    // Parking empties the counter and writes only the parked cart: stock, versions and outbox
    // stay. After a restart the list still holds it, and resuming gives the same cart back.
    void parkedCartSurvivesARestart() {
        QTemporaryDir folder;
        std::vector<Json> stockBefore;
        {
            Till till(folder.path());
            runTask(till.database.upsertProduct(PosFixture::product("s", "Sugar 1 kg", 4500, 10)));
            runTask(till.database.upsertProduct(PosFixture::product("b", "Bread", 3000, 5, 7)));
            runTask(till.state.load());
            till.state.addToCart("b");
            till.state.addToCart("s");
            till.state.addToCart("s");
            // 10 % off the Sugar line (900 of 9000) and 500 off the sale: 12000 comes to 10600.
            QVERIFY(till.state.applyDiscount("s", Discount{Discount::Kind::Percent, 10}));
            QVERIFY(till.state.applyDiscount({}, Discount{Discount::Kind::Amount, 500}));
            QCOMPARE(till.state.total(), 10600.0);
            stockBefore =
                till.query("SELECT id, stock_quantity, version FROM products ORDER BY id");
            QSignalSpy products(&till.database, &LocalDatabase::productsChanged);
            QSignalSpy outbox(&till.database, &LocalDatabase::outboxChanged);

            runTask(till.state.parkAsync(QStringLiteral("  Mrs Achieng  ")));
            QVERIFY(till.state.cart().isEmpty());
            QCOMPARE(till.state.canCheckout(), false);
            QCOMPARE(SnackBar::instance()->text(), QStringLiteral("Cart parked: Mrs Achieng"));
            QTRY_COMPARE(till.state.parkedCarts()->count(), 1);
            QCOMPARE(till.parked().front().name, QStringLiteral("Mrs Achieng"));
            QCOMPARE(till.parked().front().detail, QStringLiteral("3 items"));
            QCOMPARE(till.query("SELECT id, stock_quantity, version FROM products ORDER BY id"),
                     stockBefore);
            QCOMPARE(till.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 0);
            QTest::qWait(50); // queued announcements
            QCOMPARE(products.count(), 0);
            QCOMPARE(outbox.count(), 0);
        }

        Till restarted(folder.path());
        QCOMPARE(restarted.parked().size(), 1);
        const QString id = restarted.parked().front().id;
        runTask(restarted.state.resumeAsync(id));
        QCOMPARE(restarted.cart(), (CartLines{{"b", 1.0}, {"s", 2.0}}));
        QCOMPARE(restarted.state.total(), 10600.0);
        QCOMPARE(restarted.state.resumeNotice(), QString());
        QCOMPARE(SnackBar::instance()->text(), QStringLiteral("Cart resumed: Mrs Achieng"));
        QTRY_COMPARE(restarted.state.parkedCarts()->count(), 0);
        QCOMPARE(restarted.query("SELECT COUNT(*) AS n FROM parked_carts").front()["n"], 0);
        // Resumed once: asking again finds nothing and adds nothing.
        runTask(restarted.state.resumeAsync(id));
        QCOMPARE(restarted.cart(), (CartLines{{"b", 1.0}, {"s", 2.0}}));
        QCOMPARE(restarted.query("SELECT id, stock_quantity, version FROM products ORDER BY id"),
                 stockBefore);
    }

    // Three units of Sugar parked beside one Bread; by the time the cart is resumed Sugar has
    // changed as below. The cart never takes more than the counter's rule for taps allows, and
    // what it could not bring back is said.
    void resumeChecksTheProductsAsTheyAreNow_data() {
        QTest::addColumn<double>("stock");
        QTest::addColumn<bool>("active");
        QTest::addColumn<double>("inCart");
        QTest::addColumn<QString>("notice");
        QTest::newRow("unchanged") << 10.0 << true << 3.0 << QString();
        QTest::newRow("less stock")
            << 2.0 << true << 2.0 << "Less in stock than parked: Sugar 1 kg (2 of 3).";
        QTest::newRow("2.5 takes three, as taps do") << 2.5 << true << 3.0 << QString();
        QTest::newRow("none left")
            << 0.0 << true << 0.0 << "Less in stock than parked: Sugar 1 kg (0 of 3).";
        QTest::newRow("deactivated")
            << 10.0 << false << 0.0 << "No longer for sale, left out: Sugar 1 kg.";
    }

    void resumeChecksTheProductsAsTheyAreNow() {
        QFETCH(double, stock);
        QFETCH(bool, active);
        QFETCH(double, inCart);
        QFETCH(QString, notice);
        QTemporaryDir folder;
        Till till(folder.path());
        runTask(till.database.upsertProduct(PosFixture::product("s", "Sugar 1 kg", 4500, 10)));
        runTask(till.database.upsertProduct(PosFixture::product("b", "Bread", 3000, 5)));
        runTask(till.state.load());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(till.state.addToCart("s"));
        }
        QVERIFY(till.state.addToCart("b"));
        runTask(till.state.parkAsync({}));
        QTRY_COMPARE(till.state.parkedCarts()->count(), 1);

        // Changed by a synchronisation after the grid last read the products.
        Json sugar = PosFixture::product("s", "Sugar 1 kg", 4500, stock, 2);
        sugar["is_active"] = active;
        runTask(till.database.upsertProduct(sugar));
        runTask(till.state.resumeAsync(till.parked().front().id));

        CartLines expected;
        if (inCart > 0) {
            expected.append({"s", inCart});
        }
        expected.append({"b", 1.0});
        QCOMPARE(till.cart(), expected);
        QCOMPARE(till.state.resumeNotice(), notice);
        if (!notice.isEmpty()) {
            QCOMPARE(SnackBar::instance()->text(), notice);
        }
        // The checkout sells what is in the cart, no more.
        runTask(till.state.checkoutAsync());
        QCOMPARE(till.query("SELECT stock_quantity FROM products WHERE id = 's'")
                     .front()["stock_quantity"],
                 stock - inCart);
        QCOMPARE(till.state.resumeNotice(), QString());
    }

    // A cart at the counter is never mixed with a parked one: resuming is refused and the parked
    // cart stays. Parking an empty cart does nothing.
    void resumeNeedsAnEmptyCounter() {
        QTemporaryDir folder;
        Till till(folder.path());
        runTask(till.database.upsertProduct(PosFixture::product("s", "Sugar 1 kg", 4500, 10)));
        runTask(till.state.load());
        runTask(till.state.parkAsync(QStringLiteral("empty")));
        QCOMPARE(till.query("SELECT COUNT(*) AS n FROM parked_carts").front()["n"], 0);
        QVERIFY(till.state.addToCart("s"));
        runTask(till.state.parkAsync(QStringLiteral("first")));
        QTRY_COMPARE(till.state.parkedCarts()->count(), 1);

        QVERIFY(till.state.addToCart("s"));
        runTask(till.state.resumeAsync(till.parked().front().id));
        QCOMPARE(SnackBar::instance()->text(), QString::fromLatin1(PosPageState::cartInUseMessage));
        QCOMPARE(till.cart(), (CartLines{{"s", 1.0}}));
        QCOMPARE(till.query("SELECT COUNT(*) AS n FROM parked_carts").front()["n"], 1);
    }

    // The stored form: discounts on lines and on the cart come back as they were; what cannot be
    // a line or a discount is left out rather than failing the resume.
    void storedForm() {
        parkedcart::Cart cart;
        cart.lines.push_back({"p1", "Sugar 1 kg", 2, parkedcart::Discount{"percent", 10}});
        cart.lines.push_back({"p2", "Bread", 1, std::nullopt});
        cart.discount = parkedcart::Discount{"amount", 500};
        const Json json = parkedcart::toJson(cart);
        QCOMPARE(json.dump(), R"({"lines":[{"product_id":"p1","name":"Sugar 1 kg","quantity":2.0,)"
                              R"("discount":{"kind":"percent","value":10.0}},)"
                              R"({"product_id":"p2","name":"Bread","quantity":1.0}],)"
                              R"("discount":{"kind":"amount","value":500.0}})");
        QVERIFY(parkedcart::fromJson(json) == cart);
        // Who gave the discounts and who approved them beyond the limit come back with them.
        cart.discountGivenBy = QStringLiteral("cashier");
        cart.discountApprovedBy = QStringLiteral("admin");
        cart.approvedPercent = 15;
        QVERIFY(parkedcart::fromJson(parkedcart::toJson(cart)) == cart);

        const parkedcart::Cart odd = parkedcart::fromJson(Json::parse(
            R"({"lines":[{"product_id":"","quantity":1},{"product_id":"a","quantity":0.5},)"
            R"({"product_id":"b"},"x",{"product_id":"c","quantity":2,)"
            R"("discount":{"kind":"free","value":1}}],"discount":{"kind":"amount"}})"));
        QCOMPARE(odd.lines.size(), size_t(1));
        QCOMPARE(odd.lines.front().productId, QStringLiteral("c"));
        QVERIFY(!odd.lines.front().discount);
        QVERIFY(!odd.discount);
        QVERIFY(parkedcart::fromJson(nullptr).lines.empty());
    }

    // Parked carts belong to the till, not to who parked them: the cashier parks, signs out, and
    // the administrator who signs in next finds the cart, with who parked it, and resumes it.
    void signOutKeepsParkedCarts() {
        StandInServer server;
        QVERIFY(server.start());
        TestEnv env;
        signedInBefore(env, server, QStringLiteral("cashier"));
        AppRoot root(env, server.config());
        QTRY_VERIFY(root.find<HomeShellState>());
        QTRY_VERIFY_WITH_TIMEOUT(!runTask(root.state.database()->productRows()).empty(), 20000);
        QTRY_VERIFY(!root.state.sync()->isRunning());
        auto* pos = root.find<PosPageState>("posPageState");
        QTRY_VERIFY(pos->products()->count() > 0);
        QString id;
        for (const ProductRow& row : pos->products()->rows()) {
            if (row.stockQuantity >= 2) {
                id = row.id;
                break;
            }
        }
        QVERIFY(pos->addToCart(id));
        QVERIFY(pos->addToCart(id));
        runTask(pos->parkAsync(QStringLiteral("Table 4")));

        QMetaObject::invokeMethod(root.find<HomeShellState>(), "signOut");
        QTRY_VERIFY(root.find<LoginPageState>());
        LoginPageState* login = root.find<LoginPageState>();
        login->setUsername(QStringLiteral("admin"));
        login->setPassword(QStringLiteral("admin123"));
        login->submit();
        QTRY_VERIFY(root.find<HomeShellState>());
        auto* next = root.find<PosPageState>("posPageState");
        QVERIFY(next != pos);
        QTRY_COMPARE(next->parkedCarts()->count(), 1);
        const auto entry = next->parkedCarts()->entries()->rows<ParkedCartEntry>().front();
        QCOMPARE(entry.name, QStringLiteral("Table 4"));
        QCOMPARE(entry.detail, QStringLiteral("2 items · by cashier"));
        QTRY_VERIFY(next->products()->count() > 0);
        runTask(next->resumeAsync(entry.id));
        QCOMPARE(next->cart().quantity(id), 2.0);
    }

    // From the keyboard: F4 asks for a name (the time when none is typed) and Enter parks; F6
    // lists the parked carts, Enter resumes the one chosen. The list's buttons resume and discard.
    void keysAndTheParkedList() {
        PosFixture f({PosFixture::product("a", "Apples", 1000, 5),
                      PosFixture::product("b", "Bread", 2500, 5)});
        QmlWindow w(QStringLiteral("PosPage { objectName: \"page\"; anchors.fill: parent; "
                                   "database: testDatabase }"),
                    QSize(1100, 700), {{"testDatabase", QVariant::fromValue(&f.database)}});
        QVERIFY(QTest::qWaitForWindowActive(w.window()));
        auto* state = w.find<PosPageState>("posPageState");
        QTRY_COMPARE(state->products()->count(), 2);
        QQuickWindow* window = w.window();
        qint64 at = 10000;
        auto press = [&](int key, const QString& text = {}) {
            keyAt(window, key, text, at);
            at += 300;
            QTest::qWait(20);
        };

        state->addToCart("a");
        press(Qt::Key_F4);
        QTRY_VERIFY(w.find("parkCartDialog")->property("opened").toBool());
        QVERIFY(textOf(w.find("confirmParkButton")) == QStringLiteral("Park"));
        press(Qt::Key_Return, QStringLiteral("\r"));
        QTRY_COMPARE(state->parkedCarts()->count(), 1);
        QVERIFY(state->cart().isEmpty());
        QVERIFY(state->parkedCarts()->entries()->rows<ParkedCartEntry>().front().name.startsWith(
            QStringLiteral("Parked ")));
        QTRY_COMPARE(textOf(w.find("parkedCartsButton")), QStringLiteral("Parked (1)"));
        // A modal dialog keeps the area's keys until it has gone.
        QTRY_VERIFY(!w.find("parkCartDialog")->property("visible").toBool());

        state->addToCart("b");
        state->addToCart("b");
        press(Qt::Key_F4);
        QTRY_VERIFY(w.find("parkCartDialog")->property("opened").toBool());
        for (const QChar c : QStringLiteral("Kato")) {
            press(c.toUpper().unicode(), QString(c));
        }
        press(Qt::Key_Return, QStringLiteral("\r"));
        QTRY_COMPARE(state->parkedCarts()->count(), 2);
        QTRY_VERIFY(!w.find("parkCartDialog")->property("visible").toBool());

        press(Qt::Key_F6);
        QTRY_VERIFY(w.find("parkedCartsDialog")->property("opened").toBool());
        QTRY_COMPARE(textOf(w.find("parkedCart_1")->findChild<QObject*>("parkedName")),
                     QStringLiteral("Kato"));
        QCOMPARE(textOf(w.find("parkedCart_1")->findChild<QObject*>("parkedDetail"))
                     .endsWith(QStringLiteral(" · 2 items")),
                 true);
        press(Qt::Key_Down);
        press(Qt::Key_Return, QStringLiteral("\r"));
        QTRY_COMPARE(state->cart().quantity("b"), 2.0);
        QTRY_VERIFY(!w.find("parkedCartsDialog")->property("visible").toBool());

        // With a cart at the counter the list's resume is off; discarding leaves the counter be.
        QTest::mouseClick(window, Qt::LeftButton, {},
                          centreOf(w.find<QQuickItem>("parkedCartsButton")));
        QTRY_VERIFY(w.find("parkedCartsDialog")->property("opened").toBool());
        auto* row = w.find("parkedCart_0");
        QTRY_VERIFY(row);
        QCOMPARE(row->findChild<QObject*>("resumeButton")->property("enabled").toBool(), false);
        QVERIFY(shown(w.find("cartInUseText")));
        QTest::mouseClick(window, Qt::LeftButton, {},
                          centreOf(row->findChild<QQuickItem*>("discardButton")));
        QTRY_COMPARE(state->parkedCarts()->count(), 0);
        QTRY_VERIFY(shown(w.find("noParkedCartsText")));
        QCOMPARE(state->cart().quantity("b"), 2.0);
        QVERIFY2(w.warnings.isEmpty(), qPrintable(w.warnings.join('\n')));
    }
};

OSTREL_TEST_MAIN(TestParkedCarts)
#include "tst_parked_carts.moc"
