// The stock area's view rendered offscreen: the layout rules, the search field and filter, and the
// two dialogs driven as a user would (focus, tap outside, scrolling in a low window).
#include "inventory_fixture.h"
#include "kit/snack_bar.h"
#include "test_program.h"
#include "ui_test_support.h"

#include <QQuickItem>

using Json = nlohmann::ordered_json;

namespace {

// The stock area filling a window of `size`, on a database holding `products`.
struct PageWindow {
    PageWindow(QSize size, const std::vector<Json>& products) : database(folder.path()) {
        DatabaseBatch batch;
        for (const Json& product : products) {
            batch.upsertProduct(product);
        }
        runTask(database.transaction(std::move(batch)));
        window = std::make_unique<QmlWindow>(
            QStringLiteral("InventoryPage { anchors.fill: parent; database: pageDatabase }"), size,
            QVariantMap{{QStringLiteral("pageDatabase"), QVariant::fromValue(&database)}});
        state = window->find<InventoryPageState>(QStringLiteral("inventoryPageState"));
    }
    QQuickItem* item(const char* name) const {
        return window->find<QQuickItem>(QString::fromLatin1(name));
    }
    QObject* popup(const char* name) const { return window->find(QString::fromLatin1(name)); }
    bool popupOpen(const char* name) const {
        QObject* found = popup(name);
        return found && found->property("visible").toBool() &&
               found->property("opacity").toDouble() == 1.0;
    }
    void click(const QQuickItem* target) const {
        QTest::mouseClick(window->window(), Qt::LeftButton, {}, centreOf(target));
    }
    // A tap on the dimmed backdrop, outside any dialog.
    void tapOutside() const { QTest::mouseClick(window->window(), Qt::LeftButton, {}, {4, 4}); }
    // Types into the focused item, one key at a time.
    void type(const char* text) const {
        for (const char* key = text; *key; ++key) {
            QTest::keyClick(window->window(), *key);
        }
    }
    bool hasFocus(const char* field) const {
        auto* input = item(field)->property("input").value<QQuickItem*>();
        return input && input->hasActiveFocus();
    }

    QTemporaryDir folder;
    LocalDatabase database;
    std::unique_ptr<QmlWindow> window;
    InventoryPageState* state = nullptr;
};

std::vector<Json> shop() {
    return {stockProduct("a", "Apple juice", 2, 5), stockProduct("b", "Banana", 30, 5),
            stockProduct("c", "Cherry jam", 0, 5)};
}

} // namespace

class TestInventoryView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpUiTests(); }

    // Tiles: 4 columns from 1000 wide, else 2; 2.4 times as wide as high from 560, else 1.55;
    // the margin 22 from 650, else 14.
    void layout_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("margin");
        QTest::newRow("wide") << 1100 << 4 << 2.4 << 22.0;
        QTest::newRow("medium") << 700 << 2 << 2.4 << 22.0;
        QTest::newRow("narrow") << 600 << 2 << 2.4 << 14.0;
        QTest::newRow("phone") << 400 << 2 << 1.55 << 14.0;
    }
    void layout() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(double, ratio);
        QFETCH(double, margin);
        PageWindow page(QSize(width, 800), shop());
        QVERIFY(page.state);
        QTRY_COMPARE(page.state->visibleProducts()->count(), 3);
        QCOMPARE(page.item("metricGrid")->property("columns").toInt(), columns);
        const QQuickItem* tile = page.item("metric_Products");
        QVERIFY(qAbs(tile->width() / tile->height() - ratio) < 0.01);
        // The list starts at its top, header included.
        QCOMPARE(page.item("addProductButton")->mapToScene({0, 0}).y(), margin);
        const QQuickItem* search = page.item("searchField");
        QCOMPARE(search->mapToScene({0, 0}).x(), margin);
        QCOMPARE(search->width(), width - 2 * margin);
        QVERIFY(page.window->warnings.isEmpty());
    }

    // Typing searches at once; the clear button empties the field; with nothing to show the
    // empty state stands in for the cards and the filter stays.
    void searchFieldAndFilter() {
        PageWindow page(QSize(900, 800), shop());
        QTRY_COMPARE(page.state->visibleProducts()->count(), 3);
        QVERIFY(!shown(page.item("emptyInventory")));
        QVERIFY(!shown(page.item("clearSearchButton")));

        page.click(page.item("searchField"));
        QTRY_VERIFY(page.hasFocus("searchField"));
        page.type("zz");
        QCOMPARE(page.state->searchText(), "zz");
        QTRY_COMPARE(page.state->visibleProducts()->count(), 0);
        QTRY_VERIFY(shown(page.item("emptyInventory")));
        QTRY_COMPARE(page.item("shownText")->property("text").toString(), "0 shown");

        page.click(page.item("clearSearchButton"));
        QCOMPARE(page.item("searchField")->property("text").toString(), QString());
        QTRY_COMPARE(page.state->visibleProducts()->count(), 3);

        page.click(page.item("segment2"));
        QTRY_COMPARE(page.state->filter(), InventoryPageState::StockFilter::out);
        QCOMPARE(page.state->visibleProducts()->count(), 1);
        QVERIFY(page.window->warnings.isEmpty());
    }

    // The adjustment dialog opens with the focus on "Quantity"; a tap outside records nothing;
    // "Update stock" records and the card follows.
    void adjustmentDialog() {
        PageWindow page(QSize(900, 800), shop());
        QTRY_COMPARE(page.state->visibleProducts()->count(), 3);
        page.click(page.item("adjustButton"));
        QTRY_VERIFY(page.popupOpen("stockAdjustmentDialog"));
        QVERIFY(page.popup("stockAdjustmentDialog")->property("width").toDouble() <= 430);
        QTRY_VERIFY(page.hasFocus("quantityField"));
        page.type("5");
        QCOMPARE(page.state->adjustment()->quantityText(), "5");

        page.tapOutside();
        QTRY_VERIFY(!page.popup("stockAdjustmentDialog")->property("visible").toBool());
        QVERIFY(!page.state->adjustment()->isOpen());
        QTest::qWait(50);
        QCOMPARE(runTask(page.database.pendingOperations()).size(), size_t(0));

        page.click(page.item("adjustButton"));
        QTRY_VERIFY(page.popupOpen("stockAdjustmentDialog"));
        QTRY_VERIFY(page.hasFocus("quantityField"));
        QCOMPARE(page.item("quantityField")->property("text").toString(), QString());
        page.type("4");
        page.click(page.item("updateStockButton"));
        QTRY_COMPARE(page.state->products().front().stockQuantity, 6.0);
        QCOMPARE(runTask(page.database.pendingOperations()).size(), size_t(1));
        QVERIFY(page.window->warnings.isEmpty());
    }

    // In a low window the form fits, 520 wide, and its fields scroll; the focus starts on
    // "Product name"; a tap outside closes it and nothing happens.
    void newProductFormInALowWindow() {
        PageWindow page(QSize(900, 420), shop());
        QTRY_COMPARE(page.state->visibleProducts()->count(), 3);
        SnackBar::instance()->dismiss();
        page.click(page.item("addProductButton"));
        QTRY_VERIFY(page.popupOpen("newProductDialog"));
        QTRY_VERIFY(page.hasFocus("nameField"));
        const QObject* form = page.popup("newProductDialog");
        QVERIFY(form->property("height").toDouble() <= 420);
        // A form takes its full 520 in a wide window: the paired fields get room.
        QCOMPARE(form->property("width").toDouble(), 520.0);
        auto* scroller = page.item("newProductScroller");
        QVERIFY(scroller->property("contentHeight").toDouble() > scroller->height());
        QVERIFY(scroller->height() > 40);
        // The last field is reachable by scrolling.
        scroller->setProperty("contentY",
                              scroller->property("contentHeight").toDouble() - scroller->height());
        const QQuickItem* last = page.item("lowStockLevelField");
        const QPointF bottom = last->mapToItem(scroller, QPointF(0, last->height()));
        QVERIFY(bottom.y() <= scroller->height() + 1);
        QCOMPARE(page.item("costPriceField")->property("text").toString(), "0");
        QCOMPARE(page.item("lowStockLevelField")->property("text").toString(), "5");

        page.tapOutside();
        QTRY_VERIFY(!page.popup("newProductDialog")->property("visible").toBool());
        QVERIFY(!page.state->productForm()->isOpen());
        QTest::qWait(50);
        QVERIFY(!SnackBar::instance()->shown());
        QVERIFY(page.window->warnings.isEmpty());
    }
};

OSTREL_TEST_MAIN(TestInventoryView)
#include "tst_inventory_view.moc"
