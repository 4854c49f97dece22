// The areas' one copy of the product rows: the search matched on it finds what the database's
// LIKE finds, and areas handed the same catalogue see one change together (a pull, a checkout).
#include "features/inventory/inventory_page_state.h"
#include "features/pos/pos_page_state.h"
#include "features/product_catalogue.h"
#include "features/product_search.h"
#include "pos/pos_fixture.h"
#include "run_task.h"
#include "test_program.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Json = nlohmann::ordered_json;

double stockOf(ProductListModel* model, const QString& id) {
    const int row = model->indexOfId(id);
    return row < 0 ? -1.0 : model->at(row).stockQuantity;
}

} // namespace

class TestProductCatalogue : public QObject {
    Q_OBJECT
private slots:
    // The same products, in the same order, as the database lists for the search: wildcards as
    // typed, ASCII case ignored and only ASCII, "_" taking one whole character, a blank barcode
    // never matching.
    void searchMatchesTheDatabase_data() {
        QTest::addColumn<QString>("search");
        QTest::newRow("part of a name, other case") << "SUGAR";
        QTest::newRow("sku") << "sku-b";
        QTest::newRow("barcode digits") << "6001";
        QTest::newRow("percent inside") << "ba%oap";
        QTest::newRow("underscore one character") << "ba_ soap";
        QTest::newRow("underscore over a surrogate pair") << "tea _ cup";
        QTest::newRow("percent alone") << "%";
        QTest::newRow("non-ASCII case kept") << QString::fromUtf8("ÉCLAIR");
        QTest::newRow("non-ASCII same case") << QString::fromUtf8("éclair");
        QTest::newRow("trimmed") << "  kg ";
        QTest::newRow("nothing") << "no such thing";
    }
    void searchMatchesTheDatabase() {
        QFETCH(QString, search);
        PosFixture f({PosFixture::product("a", "Sugar 1 kg", 2500, 4, "600123"),
                      PosFixture::product("b", "Bar soap 800 g", 5700, 4, "6001234"),
                      PosFixture::product("c", "Bag soap", 100, 1),
                      PosFixture::product("d", "Tea \xF0\x9F\x8D\xB5 cup", 900, 2),
                      PosFixture::product("e",
                                          "\xC3\xA9"
                                          "clair",
                                          300, 9)});
        QStringList expected;
        for (const ProductRow& row : runTask(f.database.productRows(search))) {
            expected << row.id;
        }
        QStringList found;
        const QString pattern = productsearch::patternFor(search);
        for (const ProductRow& row : runTask(f.database.productRows())) {
            if (productsearch::matches(row, pattern)) {
                found << row.id;
            }
        }
        QCOMPARE(found, expected);
    }

    // One catalogue, two areas: the first pull shows in both from one read, and a checkout in
    // Sell lowers the stock in the stock area's list as soon as the checkout is done, with the
    // stock area's search and filter kept and its list changed in place.
    void areasShareOneCatalogue() {
        PosFixture f({PosFixture::product("a", "Sugar 1 kg", 2500, 5),
                      PosFixture::product("b", "Bar soap 800 g", 5700, 4),
                      PosFixture::product("c", "Salt 500 g", 800, 9)});
        ProductCatalogue catalogue;
        PosPageState pos;
        InventoryPageState inventory;
        for (AreaServices* area : std::initializer_list<AreaServices*>{&pos, &inventory}) {
            area->setDatabase(&f.database);
            area->setCatalogue(&catalogue);
        }
        QSignalSpy reads(&catalogue, &ProductCatalogue::changed);
        inventory.setSearchText(QStringLiteral("s"));
        pos.start();
        inventory.start();
        QTRY_COMPARE(pos.products()->count(), 3);
        QTRY_COMPARE(inventory.visibleProducts()->count(), 3);
        QCOMPARE(reads.size(), 1);
        inventory.setSearchText(QStringLiteral("soap"));
        QCOMPARE(inventory.visibleProducts()->count(), 1);

        QSignalSpy resets(inventory.visibleProducts(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(inventory.visibleProducts(), &QAbstractItemModel::dataChanged);
        QVERIFY(pos.addToCart(QStringLiteral("b")));
        QVERIFY(pos.addToCart(QStringLiteral("b")));
        runTask(pos.checkoutAsync());
        QCOMPARE(stockOf(pos.products(), QStringLiteral("b")), 2.0);
        QCOMPARE(stockOf(inventory.visibleProducts(), QStringLiteral("b")), 2.0);
        QCOMPARE(inventory.searchText(), QStringLiteral("soap"));
        QCOMPARE(resets.size(), 0);
        QVERIFY(changes.size() > 0);

        // A change written elsewhere (a pull, another till's adjustment) reaches both.
        f.exec("UPDATE products SET stock_quantity = 0 WHERE id = 'b'");
        DatabaseBatch touch;
        touch.changeStock(QStringLiteral("c"), 1);
        runTask(f.database.transaction(std::move(touch)));
        QTRY_COMPARE(stockOf(pos.products(), QStringLiteral("b")), 0.0);
        QCOMPARE(stockOf(inventory.visibleProducts(), QStringLiteral("b")), 0.0);
        QCOMPARE(stockOf(pos.products(), QStringLiteral("c")), 10.0);
        QCOMPARE(inventory.summary().out, 1);
        QVERIFY(!pos.canAdd(QStringLiteral("b")));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestProductCatalogue)
#include "tst_product_catalogue.moc"
