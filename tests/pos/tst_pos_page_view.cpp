// The Sell area's view, offscreen: the grid's columns around the 232-pixel steps and the tiles
// sharing the width, what a tile shows, an inert tile, and the checkout button.
#include "../database/json_qtest.h"
#include "core/snack_bar.h"
#include "pos_fixture.h"
#include "ui_test_support.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(OstrelPlugin)

using Json = nlohmann::ordered_json;

namespace {

const QString page = QStringLiteral(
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

QString textOf(QObject* object) {
    return object ? object->property("text").toString() : QString();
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

    // Columns = (width inside the 16-pixel margins / 232) rounded up; the tiles share that width
    // after 12-pixel gaps and are 145 high.
    void columns_data() {
        QTest::addColumn<int>("inner");
        QTest::addColumn<int>("columns");
        QTest::newRow("232: one") << 232 << 1;
        QTest::newRow("233: two") << 233 << 2;
        QTest::newRow("464: two") << 464 << 2;
        QTest::newRow("465: three") << 465 << 3;
        QTest::newRow("1248: six") << 1248 << 6;
        QTest::newRow("1393: seven") << 1393 << 7;
    }

    void columns() {
        QFETCH(int, inner);
        QFETCH(int, columns);
        PosFixture f(tenProducts());
        QmlWindow w(page, QSize(inner + 32, 700),
                    {{"testDatabase", QVariant::fromValue(&f.database)}});
        QVERIFY(w.window());
        auto* grid = w.find<QQuickItem>("productGrid");
        QTRY_COMPARE(grid->property("count").toInt(), 10);
        QCOMPARE(grid->property("columns").toInt(), columns);

        const double tileWidth = (inner - 12.0 * (columns - 1)) / columns;
        for (int k = 0; k <= columns && k < 10; ++k) {
            auto* tile = w.find<QQuickItem>(QStringLiteral("tile_p%1").arg(k));
            QVERIFY2(tile, qPrintable(QStringLiteral("tile %1").arg(k)));
            const QPointF at = tile->mapToItem(w.find<QQuickItem>("page"), QPointF(0, 0));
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
        QmlWindow w(page, QSize(900, 600), {{"testDatabase", QVariant::fromValue(&f.database)}});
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
};

QTEST_MAIN(TestPosPageView)
#include "tst_pos_page_view.moc"
