// The Sell area's view, offscreen: the grid's columns around the 232-pixel steps and the tiles
// sharing the width, what a tile shows, an inert tile, and the checkout button; the barcode
// scanner and the keys through the real window; the cart beside the grid and in its sheet.
#include "json_qtest.h"
#include "kit/snack_bar.h"
#include "pos_fixture.h"
#include "test_program.h"
#include "ui_test_support.h"

#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {

const QString sellPage = QStringLiteral(
    "PosPage { objectName: \"page\"; anchors.fill: parent; database: testDatabase }");

// Ten products "Item 0" ... "Item 9" (ids p0 ... p9) with stock 5, listed in that order.
std::vector<Json> tenProducts() {
    std::vector<Json> products;
    for (int i = 0; i < 10; ++i) {
        products.push_back(
            PosFixture::product("p" + std::to_string(i), "Item " + std::to_string(i), 1000, 5));
    }
    return products;
}

// The Sell area with a dialog holding a text field of its own, as another screen would open.
const QString pageWithDialog = QStringLiteral(
    "PosPage { objectName: \"page\"; anchors.fill: parent; database: testDatabase }\n"
    "AppDialog { objectName: \"dialog\"; AppTextField { objectName: \"dialogField\" } }");

// One key event on the window as the window system would hand it over, stamped `atMs`.
void sendKey(QQuickWindow* window, QEvent::Type type, int key, const QString& text, qint64 atMs) {
    QKeyEvent event(type, key, Qt::NoModifier, text);
    event.setTimestamp(quint64(atMs));
    QCoreApplication::sendEvent(window, &event);
}

// Types `text` one character every `gapMs` from `startMs` (capitals with Shift, as scanners do),
// then Enter after the same gap; returns the time after the Enter.
qint64 typeAt(QQuickWindow* window, const QString& text, qint64 startMs, qint64 gapMs,
              bool enter = true) {
    qint64 at = startMs;
    for (const QChar c : text) {
        const Qt::KeyboardModifiers shift = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        if (shift) {
            keyAt(window, Qt::Key_Shift, {}, at);
        }
        keyAt(window, c.toUpper().unicode(), QString(c), at, shift);
        at += gapMs;
    }
    if (enter) {
        keyAt(window, Qt::Key_Return, QStringLiteral("\r"), at);
    }
    return at + gapMs;
}

// Ids p0, p1, ... of `count` products "Item 00", "Item 01", ... with stock 5, listed in that order.
std::vector<Json> manyProducts(int count) {
    std::vector<Json> products;
    for (int i = 0; i < count; ++i) {
        products.push_back(PosFixture::product(
            "p" + std::to_string(i),
            QStringLiteral("Item %1").arg(i, 2, 10, QChar('0')).toStdString(), 1000, 5));
    }
    return products;
}

// The first object of that name that is on screen (the cart's list is both beside the grid and
// in its sheet).
QObject* shownNamed(const QmlWindow& w, const QString& name) {
    for (QObject* candidate : w.findAll(name)) {
        if (shown(candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

// The tile's child named `name` (its price, stock, badge...).
QObject* partOf(QObject* tile, const char* name) {
    return tile ? tile->findChild<QObject*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

class TestPosPageView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpUiTests(); }

    // Columns = (width of the grid's area inside the 16-pixel margins / 232) rounded up; the
    // tiles share that width after 12-pixel gaps and are 145 high. From an area 840 wide the
    // cart's list (320 and a 1-pixel line) stands beside the grid.
    void columns_data() {
        QTest::addColumn<int>("inner");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<int>("columns");
        QTest::newRow("232: one") << 232 << false << 1;
        QTest::newRow("233: two") << 233 << false << 2;
        QTest::newRow("464: two") << 464 << false << 2;
        QTest::newRow("465: three") << 465 << false << 3;
        QTest::newRow("807 in 839: four, no panel") << 807 << false << 4;
        QTest::newRow("487 in 840: three beside the panel") << 487 << true << 3;
        QTest::newRow("1248: six") << 1248 << true << 6;
        QTest::newRow("1393: seven") << 1393 << true << 7;
    }

    void columns() {
        QFETCH(int, inner);
        QFETCH(bool, panel);
        QFETCH(int, columns);
        PosFixture f(tenProducts());
        QmlWindow w(sellPage, QSize(inner + 32 + (panel ? 321 : 0), 700),
                    {{"testDatabase", QVariant::fromValue(&f.database)}});
        QVERIFY(w.window());
        QCOMPARE(shown(w.find("cartPanel")), panel);
        auto* grid = w.find<QQuickItem>("productGrid");
        QTRY_COMPARE(grid->property("count").toInt(), 10);
        QCOMPARE(grid->property("columns").toInt(), columns);

        // Positions inside the grid's area, which starts under the search field.
        auto* area = grid->parentItem();
        const QPointF areaAt = area->mapToItem(w.find<QQuickItem>("page"), QPointF(0, 0));
        QCOMPARE(areaAt.x(), 0.0);
        QCOMPARE(area->width(), double(inner + 32));
        const double tileWidth = (inner - 12.0 * (columns - 1)) / columns;
        for (int k = 0; k <= columns && k < 10; ++k) {
            auto* tile = w.find<QQuickItem>(QStringLiteral("tile_p%1").arg(k));
            QVERIFY2(tile, qPrintable(QStringLiteral("tile %1").arg(k)));
            const QPointF at = tile->mapToItem(area, QPointF(0, 0));
            QCOMPARE(tile->height(), 145.0);
            QVERIFY(qAbs(tile->width() - tileWidth) < 0.01);
            if (k < columns) { // the first row, from margin to margin
                QVERIFY(qAbs(at.x() - (16 + k * (tileWidth + 12))) < 0.01);
                QCOMPARE(at.y(), 16.0);
            } else { // the next row starts under the first tile
                QVERIFY(qAbs(at.x() - 16) < 0.01);
                QCOMPARE(at.y(), 16.0 + 145 + 12);
            }
        }
        QVERIFY(w.warnings.isEmpty());
    }

    // Price and stock as plain number text; the badge once the product is in the cart; a tile
    // whose stock is not above its cart quantity ignores clicks; the button needs a cart.
    void tilesAndCheckout() {
        PosFixture f({PosFixture::product("a", "Apples", 12000, 0),
                      PosFixture::product("b", "Bread", 2500.5, 1),
                      PosFixture::product("c", "Cheese", 3000, 3)});
        QmlWindow w(sellPage, QSize(900, 600),
                    {{"testDatabase", QVariant::fromValue(&f.database)}});
        auto* state = w.find<PosPageState>("posPageState");
        QTRY_VERIFY(w.find("tile_c"));
        QObject* apples = w.find("tile_a");
        QObject* bread = w.find("tile_b");
        QCOMPARE(textOf(partOf(apples, "price")), QStringLiteral("12000.0"));
        QCOMPARE(textOf(partOf(apples, "stock")), QStringLiteral("Stock 0.0"));
        QCOMPARE(textOf(partOf(bread, "price")), QStringLiteral("2500.5"));
        QVERIFY(!shown(partOf(bread, "cartMark")));
        auto* button = w.find<QQuickItem>("checkoutButton");
        QVERIFY(!button->isEnabled());
        QCOMPARE(textOf(w.find("unitsText")), QStringLiteral("0 items"));
        QCOMPARE(textOf(w.find("totalText")), QStringLiteral("0"));

        // Stock 0: inert, shown like the others.
        QCOMPARE(apples->property("interactive").toBool(), false);
        QTest::mouseClick(w.window(), Qt::LeftButton, {},
                          centreOf(qobject_cast<QQuickItem*>(apples)));
        QVERIFY(state->cart().isEmpty());
        QCOMPARE(qobject_cast<QQuickItem*>(apples)->opacity(), 1.0);

        // Stock 1: one click adds, the second is ignored.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(w.window(), Qt::LeftButton, {},
                              centreOf(qobject_cast<QQuickItem*>(bread)));
        }
        QCOMPARE(state->cart().quantity("b"), 1.0);
        QVERIFY(shown(partOf(bread, "cartMark")));
        QCOMPARE(textOf(partOf(bread, "badge")), QStringLiteral("1"));
        QCOMPARE(bread->property("interactive").toBool(), false);
        QCOMPARE(textOf(w.find("unitsText")), QStringLiteral("1 items"));
        QCOMPARE(textOf(w.find("totalText")), QStringLiteral("2501"));
        QVERIFY(button->isEnabled());

        SnackBar::instance()->dismiss();
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, centreOf(button));
        QTRY_COMPARE(textOf(partOf(bread, "stock")), QStringLiteral("Stock 0.0"));
        QVERIFY(!shown(partOf(bread, "cartMark")));
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY(SnackBar::instance()->shown());
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 1);
        QVERIFY(w.warnings.isEmpty());
    }

    // A scanner's burst adds by barcode, else by SKU, keeps to the stock and names an unknown
    // code; none of its keys reach the search field even while it has the focus. A person typing
    // into the search is no scan: the text arrives, and Enter adds the only match. Escape clears.
    void scannerAndSearch() {
        PosFixture f({PosFixture::product("b", "Bread", 2500, 1, "6001234"),
                      PosFixture::product("m", "Milk", 1500, 5)});
        QmlWindow w(sellPage, QSize(1000, 700),
                    {{"testDatabase", QVariant::fromValue(&f.database)}});
        auto* state = w.find<PosPageState>("posPageState");
        auto* search = w.find<QQuickItem>("searchField");
        QTRY_VERIFY(w.find("tile_m"));
        QQuickWindow* window = w.window();
        SnackBar::instance()->dismiss();

        qint64 at = typeAt(window, "6001234", 1000, 8);
        QTRY_COMPARE(state->cart().quantity("b"), 1.0);
        search->forceActiveFocus();
        at = typeAt(window, "SKU-m", at + 500, 8);
        QTRY_COMPARE(state->cart().quantity("m"), 1.0);
        at = typeAt(window, "6001234", at + 500, 8); // stock 1: nothing more
        at = typeAt(window, "NO-SUCH-9", at + 500, 8);
        QTRY_COMPARE(SnackBar::instance()->text(),
                     QStringLiteral("No product with code NO-SUCH-9"));
        QCOMPARE(state->cart().quantity("b"), 1.0);
        QCOMPARE(state->cart().units(), 2.0);
        QCOMPARE(search->property("text").toString(), QString());

        // Typed by hand (200 ms apart) into the focused search: text, not a scan.
        at = typeAt(window, "Milk", at + 500, 200);
        QTRY_COMPARE(state->cart().quantity("m"), 2.0); // Enter: the only match
        QCOMPARE(search->property("text").toString(), QStringLiteral("Milk"));
        QCOMPARE(state->searchText(), QStringLiteral("Milk"));
        QCOMPARE(state->tiles()->count(), 1);
        keyAt(window, Qt::Key_Escape, {}, at);
        QCOMPARE(search->property("text").toString(), QString());
        QCOMPARE(state->tiles()->count(), 2);

        // A quick pair of keys with no Enter after it still reaches the field.
        typeAt(window, "mi", at + 500, 8, false);
        QTRY_COMPARE(search->property("text").toString(), QStringLiteral("mi"));
        QVERIFY(w.warnings.isEmpty());
    }

    // A burst while a dialog's text field has the focus is typed into that field.
    void burstIntoAnotherField() {
        PosFixture f({PosFixture::product("b", "Bread", 2500, 5, "6001234")});
        QmlWindow w(pageWithDialog, QSize(1000, 700),
                    {{"testDatabase", QVariant::fromValue(&f.database)}});
        auto* state = w.find<PosPageState>("posPageState");
        QTRY_VERIFY(w.find("tile_b"));
        QMetaObject::invokeMethod(w.find("dialog"), "open");
        auto* field = w.find<QQuickItem>("dialogField");
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        typeAt(w.window(), "6001234", 1000, 8);
        QCOMPARE(field->property("text").toString(), QStringLiteral("6001234"));
        QTest::qWait(200);
        QVERIFY(state->cart().isEmpty());
        QVERIFY(w.warnings.isEmpty());
    }

    // F2 and Ctrl+F focus the search; F9 and Ctrl+Enter check out, and do nothing with an empty
    // cart. Driven through the window as a keyboard would.
    void keys() {
        PosFixture f({PosFixture::product("m", "Milk", 1500, 5)});
        QmlWindow w(sellPage, QSize(1000, 700),
                    {{"testDatabase", QVariant::fromValue(&f.database)}});
        auto* state = w.find<PosPageState>("posPageState");
        auto* search = w.find<QQuickItem>("searchField");
        QTRY_VERIFY(w.find("tile_m"));
        QVERIFY(QTest::qWaitForWindowActive(w.window()));
        SnackBar::instance()->dismiss();

        QTest::keyClick(w.window(), Qt::Key_F2);
        QTRY_VERIFY(search->hasActiveFocus());
        w.find<QQuickItem>("cashReceivedField")->forceActiveFocus();
        QVERIFY(!search->hasActiveFocus());
        QTest::keyClick(w.window(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(search->hasActiveFocus());

        QTest::keyClick(w.window(), Qt::Key_F9);
        QTest::keyClick(w.window(), Qt::Key_Return, Qt::ControlModifier);
        QTest::qWait(100);
        QCOMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 0);

        state->addToCart("m");
        QTest::keyClick(w.window(), Qt::Key_F9);
        QTRY_COMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 1);
        QTRY_VERIFY(!state->checkingOut());
        state->addToCart("m");
        QTest::keyClick(w.window(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 2);
        QTRY_COMPARE(f.stored("m")["stock_quantity"], 3.0);
        QVERIFY(w.warnings.isEmpty());
    }

    // Wide: the cart's list beside the grid; narrow: a "Cart" button opens it in a sheet. The
    // line's buttons raise, lower and remove; the cash received shows the change.
    void cartPanelAndSheet() {
        PosFixture f({PosFixture::product("a", "Apples", 1000, 5),
                      PosFixture::product("b", "Bread", 2500, 5)});
        QmlWindow w(sellPage, QSize(1000, 700),
                    {{"testDatabase", QVariant::fromValue(&f.database)}});
        auto* state = w.find<PosPageState>("posPageState");
        QTRY_VERIFY(w.find("tile_b"));
        state->addToCart("b");
        state->addToCart("a");
        QVERIFY(shown(w.find("cartPanel")));
        QVERIFY(!shown(w.find("cartButton")));
        QTRY_VERIFY(shownNamed(w, "cartLine_a"));
        QObject* line = shownNamed(w, "cartLine_b");
        QCOMPARE(textOf(partOf(line, "lineName")), QStringLiteral("Bread"));
        QTest::mouseClick(w.window(), Qt::LeftButton, {},
                          centreOf(qobject_cast<QQuickItem*>(partOf(line, "raiseButton"))));
        QCOMPARE(state->cart().quantity("b"), 2.0);
        QTRY_COMPARE(textOf(partOf(shownNamed(w, "cartLine_b"), "lineAmount")),
                     QStringLiteral("5000"));

        w.find<QQuickItem>("cashReceivedField")->forceActiveFocus();
        typeAt(w.window(), "10000", 1000, 200, false);
        QTRY_COMPARE(textOf(w.find("changeText")), QStringLiteral("Change 4000"));
        QCOMPARE(state->cashReceived(), QStringLiteral("10000"));

        w.window()->resize(600, 700);
        QTRY_VERIFY(!shown(w.find("cartPanel")));
        auto* cartButton = w.find<QQuickItem>("cartButton");
        QVERIFY(shown(cartButton));
        QTRY_VERIFY(cartButton->mapToScene(QPointF()).x() > 0); // laid out in its place in the bar
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, centreOf(cartButton));
        auto* sheet = w.find("cartSheet");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QObject* sheetLine = nullptr;
        QTRY_VERIFY((sheetLine = shownNamed(w, "cartLine_a")));
        auto* lower = qobject_cast<QQuickItem*>(partOf(sheetLine, "lowerButton"));
        QTRY_VERIFY(QRect(QPoint(), w.window()->size()).contains(centreOf(lower))); // risen
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, centreOf(lower));
        QCOMPARE(state->cart().quantity("a"), 0.0);
        QCOMPARE(state->cartLines()->count(), 1);
        QVERIFY(w.warnings.isEmpty());
    }

    // A cart longer than its list: clicks on one spot keep editing the line under it, removing a
    // line leaves the list where it was, and only a product just added scrolls into view.
    void longCartKeepsItsPlace() {
        PosFixture f(manyProducts(30));
        QmlWindow w(sellPage, QSize(1000, 600),
                    {{"testDatabase", QVariant::fromValue(&f.database)}});
        auto* state = w.find<PosPageState>("posPageState");
        QTRY_COMPARE(state->products()->count(), 30);
        for (int i = 0; i < 29; ++i) {
            QVERIFY(state->addToCart(QStringLiteral("p%1").arg(i)));
        }
        auto* list = w.find<QQuickItem>("cartLines");
        QTRY_COMPARE(list->property("count").toInt(), 29);
        QTest::qWait(200); // the lines laid out
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 12),
                                  Q_ARG(int, 0 /* ListView.Beginning */));
        QTest::qWait(200);
        const double scrolled = list->property("contentY").toDouble();
        QVERIFY(scrolled > 0);
        auto* line12 = w.find<QQuickItem>("cartLine_p12");
        QTRY_VERIFY(shown(line12));
        const QPoint raiseAt = centreOf(qobject_cast<QQuickItem*>(partOf(line12, "raiseButton")));
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(w.window(), Qt::LeftButton, {}, raiseAt);
            QTest::qWait(500); // two clicks, not a double-click
        }
        QCOMPARE(state->cart().quantity("p12"), 3.0);
        QCOMPARE(state->cart().units(), 31.0);
        QCOMPARE(list->property("contentY").toDouble(), scrolled);
        QCOMPARE(textOf(partOf(line12, "lineQuantity")), QStringLiteral("3"));

        const QPoint removeAt = centreOf(qobject_cast<QQuickItem*>(partOf(line12, "removeButton")));
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, removeAt);
        QCOMPARE(state->cart().quantity("p12"), 0.0);
        QTest::qWait(500);
        QCOMPARE(list->property("contentY").toDouble(), scrolled);
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, removeAt); // the next line moved up
        QCOMPARE(state->cart().quantity("p13"), 0.0);
        QCOMPARE(state->cart().units(), 27.0);

        // A new product comes last: the list shows it.
        QVERIFY(state->addToCart(QStringLiteral("p29")));
        auto* added = w.find<QQuickItem>("cartLine_p29");
        QTRY_VERIFY(added && shown(added));
        QTRY_VERIFY(QRectF(0, 0, list->width(), list->height())
                        .contains(added->mapRectToItem(list, added->boundingRect())));
        QVERIFY(w.warnings.isEmpty());
    }

    // Space on a focused button of the area, its release coming a moment after the press (as a
    // person types it, well inside the scanner's wait for a burst): one press, one click, the
    // button not left pressed and still focused. A line's raise button and the checkout.
    void spaceOnFocusedButtons() {
        PosFixture f(manyProducts(12));
        QmlWindow w(sellPage, QSize(1000, 600),
                    {{"testDatabase", QVariant::fromValue(&f.database)}});
        auto* state = w.find<PosPageState>("posPageState");
        QTRY_COMPARE(state->products()->count(), 12);
        for (int i = 0; i < 12; ++i) {
            state->addToCart(QStringLiteral("p%1").arg(i));
        }
        QVERIFY(QTest::qWaitForWindowActive(w.window()));
        QQuickWindow* window = w.window();
        qint64 at = 10000;
        auto pressSpace = [&](QQuickItem* button) {
            sendKey(window, QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "), at);
            QTest::qWait(20);
            sendKey(window, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "), at + 20);
            QTRY_VERIFY(!button->property("pressed").toBool());
            QTest::qWait(150); // past the scanner's wait
            at += 600;
        };

        QObject* line = shownNamed(w, "cartLine_p3");
        auto* raise = qobject_cast<QQuickItem*>(partOf(line, "raiseButton"));
        QVERIFY(raise);
        raise->forceActiveFocus(Qt::TabFocusReason);
        for (const double expected : {2.0, 3.0}) {
            pressSpace(raise);
            QCOMPARE(state->cart().quantity("p3"), expected);
            QVERIFY(!raise->property("pressed").toBool());
            QVERIFY(raise->hasActiveFocus());
        }

        auto* checkout = w.find<QQuickItem>("checkoutButton");
        checkout->forceActiveFocus(Qt::TabFocusReason);
        pressSpace(checkout);
        QTRY_COMPARE(f.query("SELECT COUNT(*) AS n FROM outbox").front()["n"], 1);
        QTRY_VERIFY(!state->checkingOut());
        QVERIFY(!checkout->property("pressed").toBool());
        QCOMPARE(state->cart().units(), 0.0);
        QVERIFY(w.warnings.isEmpty());
    }
};

OSTREL_TEST_MAIN(TestPosPageView)
#include "tst_pos_page_view.moc"
