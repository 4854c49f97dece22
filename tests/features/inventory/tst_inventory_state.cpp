// The stock area's state on a real database file: stock states, filters and figures, search, and
// stock adjustments recorded through the dialog's state.
#include "core/number_text.h"
#include "features/coalesced_reload.h"
#include "features/inventory/inventory_list_model.h"
#include "features/inventory/new_product_form_state.h"
#include "features/inventory/stock_state.h"
#include "inventory_fixture.h"
#include "json_qtest.h"
#include "test_program.h"

#include <QColor>
#include <QSignalSpy>
#include <QUuid>

using Json = nlohmann::ordered_json;
using Filter = InventoryPageState::StockFilter;

namespace {

// These values carry alpha first (0xAARRGGBB), so fromRgba with a leading FF yields an opaque
// colour. QColor equality is exact: one differing channel in what the model returns for
// StateColorRole fails the row.
const QColor red = QColor::fromRgba(0xFFF44336);
const QColor orange = QColor::fromRgba(0xFFEF6C00);
const QColor green = QColor::fromRgba(0xFF087A52);

// Starts an adjustment of the listed product `id`; the dialog is open when this returns.
QCoro::Task<void> startAdjustment(InventoryPageState& state, const QString& id) {
    // A plain function, not a coroutine: it hands on the task of adjustAsync unawaited, so the
    // caller can fill in and close the dialog first and must then run the task to its end.
    for (const ProductRow& product : state.products()) {
        if (product.id == id) {
            return state.adjustAsync(product);
        }
    }
    // qFatal ends the program, so no task has to be returned here. A mistyped id therefore stops
    // the whole run instead of failing one row.
    qFatal("product %s is not listed", qPrintable(id));
}

QVariant cardRole(InventoryPageState& state, int row, int role) {
    // The row counts within the filtered list, not within state.products(). Callers read row 0 of
    // a one-product list while no filter hides it.
    auto* model = state.visibleProducts();
    return model->data(model->index(row), role);
}

} // namespace

// QtTest runs each slot once per row of the slot with the same name plus "_data", or once if there
// is none. Tests that need a database build their own InventoryFixture, so no stock, filter or
// open dialog carries over from one row to the next. The usual path is to store products, settle
// the reads, act on the state, then compare what it shows with what the database holds.
class TestInventoryState : public QObject {
    Q_OBJECT

private slots:
    // One product with stock s and level l: its state, badge and colour, the segments that count
    // it, the filters it passes and "Need attention".
    void stockStates_data() {
        // The order and types of these columns must match both the values streamed into every row
        // below and the QFETCH lines of stockStates(); QtTest checks them only at run time.
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QStringList>("segments");
        // The position in this list is also the index handed to setFilterIndex(), so the order
        // all, low, out, healthy is part of the check.
        QTest::addColumn<QList<int>>("passes"); // filters all, low, out, healthy
        QTest::addColumn<QString>("attention");
        // With a single product, the first count is 1 and at most one of low and out counts it.
        // "Healthy" has no count, so its label is the same in all three lists.
        const QStringList low{"All (1)", "Low (1)", "Out (0)", "Healthy"};
        const QStringList out{"All (1)", "Low (0)", "Out (1)", "Healthy"};
        const QStringList fine{"All (1)", "Low (0)", "Out (0)", "Healthy"};
        // 0 is also at or below the level of 5, but out wins: the low filter and the low count
        // leave the product out.
        QTest::newRow("0 of 5 is out, not low")
            << 0.0 << 5.0 << "Out of stock" << red << out << QList<int>{1, 0, 1, 0} << "1";
        // The level itself still counts as low; the row with 5.5 is the first step above it.
        QTest::newRow("5 of 5 is low")
            << 5.0 << 5.0 << "Low stock" << orange << low << QList<int>{1, 1, 0, 0} << "1";
        // A fraction above zero is still stock, so half a unit is low and not out.
        QTest::newRow("0.5 of 5 is low")
            << 0.5 << 5.0 << "Low stock" << orange << low << QList<int>{1, 1, 0, 0} << "1";
        QTest::newRow("5.5 of 5 is in stock")
            << 5.5 << 5.0 << "In stock" << green << fine << QList<int>{1, 0, 0, 1} << "0";
        QTest::newRow("-3 of 5 is out")
            << -3.0 << 5.0 << "Out of stock" << red << out << QList<int>{1, 0, 1, 0} << "1";
        // Healthy compares the stock with the level alone, and 0 is above -1, while out only asks
        // for zero or less. So this product passes both filters, yet its badge says out and it
        // needs attention.
        QTest::newRow("0 of -1 is out and healthy")
            << 0.0 << -1.0 << "Out of stock" << red << out << QList<int>{1, 0, 1, 1} << "1";
        // With a level of 0 there is no low range: stock is either out at 0 or below, or in stock
        // above it.
        QTest::newRow("0.1 of 0 is in stock")
            << 0.1 << 0.0 << "In stock" << green << fine << QList<int>{1, 0, 0, 1} << "0";
    }
    void stockStates() {
        QFETCH(double, stock);
        QFETCH(double, level);
        QFETCH(QString, badge);
        QFETCH(QColor, colour);
        QFETCH(QStringList, segments);
        QFETCH(QList<int>, passes);
        QFETCH(QString, attention);

        InventoryFixture f;
        f.store({stockProduct("p1", "Sugar 1kg", stock, level)});
        // store() returns at the first productsLoaded signal. This further read is served after
        // the ones already queued, so none of them can replace the list during the checks.
        f.settle();
        QCOMPARE(cardRole(f.state, 0, InventoryListModel::BadgeTextRole).toString(), badge);
        QCOMPARE(cardRole(f.state, 0, InventoryListModel::StateColorRole).value<QColor>(), colour);
        QCOMPARE(f.segmentLabels(), segments);
        // The tiles come in the order products, units, attention, value, so index 2 is "Need
        // attention".
        QCOMPARE(f.metricValues().at(2), attention);
        for (int filter = 0; filter < 4; ++filter) {
            // The count is compared right after the call, without waiting: a filter must take
            // effect at once on the products already read.
            f.state.setFilterIndex(filter);
            QCOMPARE(f.state.visibleProducts()->count(), passes[filter]);
            QCOMPARE(f.state.shownText(), QStringLiteral("%1 shown").arg(passes[filter]));
        }
    }

    // The figures cover the whole list whatever the filter; units are rounded half away from
    // zero and the stock value is money text; a stock below zero lowers both.
    void figures_data() {
        QTest::addColumn<QList<Json>>("products");
        QTest::addColumn<QStringList>("figures"); // products, units, attention, value
        QTest::newRow("12.5 units show as 13") << QList<Json>{stockProduct("a", "A", 12.5, 5, 0)}
                                               << QStringList{"1", "13", "0", "UGX 0"};
        // 1.5 units at a cost of 7 make 10.5, shown as 11. Rounding the units to 2 before
        // multiplying would give 14. The selling price of 1500 plays no part.
        QTest::newRow("a value of 10.5 shows as 11")
            << QList<Json>{stockProduct("a", "A", 1.5, 5, 7)}
            << QStringList{"1", "2", "1", "UGX 11"};
        // 10 - 3 = 7 units, and 1000 - 300 = 700 in value. Only B, below zero, needs attention.
        QTest::newRow("a negative stock lowers units and value")
            << QList<Json>{stockProduct("a", "A", 10, 5, 100), stockProduct("b", "B", -3, 5, 100)}
            << QStringList{"2", "7", "1", "UGX 700"};
        // 1000 x 2500.5 = 2,500,500. Thousands are grouped in money but not in the units figure.
        QTest::newRow("grouped value") << QList<Json>{stockProduct("a", "A", 1000, 5, 2500.5)}
                                       << QStringList{"1", "1000", "0", "UGX 2,500,500"};
    }
    void figures() {
        QFETCH(QList<Json>, products);
        QFETCH(QStringList, figures);
        InventoryFixture f;
        f.store(std::vector<Json>(products.begin(), products.end()));
        f.settle();
        for (int filter = 0; filter < 4; ++filter) {
            f.state.setFilterIndex(filter);
            // The same figures are expected under each of the four filters, including those that
            // leave no product visible.
            QCOMPARE(f.metricValues(), figures);
        }
    }

    void cardTexts_data() {
        QTest::addColumn<double>("stock");
        QTest::addColumn<QString>("units");
        QTest::newRow("whole") << 3.0 << "3 units";
        QTest::newRow("fraction") << 2.5 << "2.5 units";
        QTest::newRow("negative") << -3.0 << "-3 units";
        // 2.25 is exact in binary, so this is a true tie: it must go up to 2.3, where rounding to
        // even would give 2.2.
        QTest::newRow("one decimal place") << 2.25 << "2.3 units";
        QTest::newRow("zero") << 0.0 << "0 units";
    }
    void cardTexts() {
        QFETCH(double, stock);
        QFETCH(QString, units);
        InventoryFixture f;
        // The lower-case name shows that the initial is put in upper case.
        Json product = stockProduct("p1", "sugar", stock, 5);
        product["sku"] = "SG-1";
        product["selling_price"] = 12500.5;
        f.store({product});
        f.settle();
        QCOMPARE(cardRole(f.state, 0, InventoryListModel::UnitsTextRole).toString(), units);
        QCOMPARE(cardRole(f.state, 0, InventoryListModel::InitialRole).toString(), "S");
        // 12500.5 is rounded up to 12,501 and grouped. The literal holds a bullet character, hence
        // fromUtf8.
        QCOMPARE(cardRole(f.state, 0, InventoryListModel::DetailTextRole).toString(),
                 QString::fromUtf8("SKU SG-1  \u2022  UGX 12,501"));
    }

    // Until the first read completes everything is empty and zero.
    void beforeTheFirstRead() {
        // A bare state without the fixture: no database is set and start() is not called, so no
        // read can fill it.
        InventoryPageState state;
        QCOMPARE(state.visibleProducts()->count(), 0);
        QCOMPARE(state.shownText(), "0 shown");
        QStringList labels;
        QStringList values;
        for (const SegmentEntry& segment : state.filterSegments()) {
            labels << segment.label;
        }
        for (const MetricTile& metric : state.metrics()) {
            values << metric.value;
        }
        QCOMPARE(labels, QStringList({"All (0)", "Low (0)", "Out (0)", "Healthy"}));
        QCOMPARE(values, QStringList({"0", "0", "0", "UGX 0"}));
    }

    // The search narrows the list and every figure; a text matching nothing empties them and keeps
    // the filter; the filter never reads the database; clearing brings every product back.
    void searchAndFilter() {
        InventoryFixture f;
        Json withBarcode = stockProduct("c", "Cherry jam", 40, 5);
        withBarcode["barcode"] = "6001234";
        // With 3 of 5 this product would count as low, so the counts below also show that inactive
        // products are left out.
        Json inactive = stockProduct("d", "Apple cider", 3, 5);
        inactive["is_active"] = false;
        f.store({stockProduct("a", "Apple juice", 2, 5), stockProduct("b", "apple pie", 0, 5),
                 stockProduct("e", "Banana", 30, 5), withBarcode, inactive});
        f.settle();
        // Names sort by character code, not alphabetically: capitals come before small letters,
        // which puts "apple pie" last.
        QCOMPARE(f.visibleNames(),
                 QStringList({"Apple juice", "Banana", "Cherry jam", "apple pie"}));
        QCOMPARE(f.segmentLabels(), QStringList({"All (4)", "Low (1)", "Out (1)", "Healthy"}));

        // Created after settle(), so it counts only the reads started from here on.
        QSignalSpy reads(&f.state, &InventoryPageState::productsLoaded);
        f.state.setFilter(Filter::low);
        f.state.setFilter(Filter::healthy);
        QCOMPARE(f.visibleNames(), QStringList({"Banana", "Cherry jam"}));
        // Reads finish asynchronously. Without this pause a count of 0 would prove nothing, as a
        // read just started could not have landed yet.
        QTest::qWait(20);
        QCOMPARE(reads.count(), 0);

        // Quick typing: every read completes, the list ends on the latest text.
        f.state.setFilter(Filter::all);
        for (const char* text : {"a", "ap", "app", " APPLE "}) {
            f.state.setSearchText(QString::fromLatin1(text));
        }
        // Four texts give four reads; they are not merged. The last text, " APPLE ", matches both
        // names, so outer spaces and letter case do not matter.
        QTRY_COMPARE(reads.count(), 4);
        QCOMPARE(f.visibleNames(), QStringList({"Apple juice", "apple pie"}));
        QCOMPARE(f.segmentLabels(), QStringList({"All (2)", "Low (1)", "Out (1)", "Healthy"}));
        // 2 units of juice at a cost of 1000 make 2,000, and the pie adds nothing. One low and one
        // out product make 2 in need of attention.
        QCOMPARE(f.metricValues(), QStringList({"2", "2", "2", "UGX 2,000"}));

        // Part of the barcode "6001234" is enough for a match.
        f.state.setSearchText("600123"); // by barcode
        f.settle();
        QCOMPARE(f.visibleNames(), QStringList({"Cherry jam"}));

        f.state.setFilter(Filter::out);
        f.state.setSearchText("no such thing");
        f.settle();
        QCOMPARE(f.state.filter(), Filter::out);
        QCOMPARE(f.visibleNames(), QStringList());
        QCOMPARE(f.state.shownText(), "0 shown");
        QCOMPARE(f.segmentLabels(), QStringList({"All (0)", "Low (0)", "Out (0)", "Healthy"}));
        QCOMPARE(f.metricValues(), QStringList({"0", "0", "0", "UGX 0"}));

        f.state.clearSearch();
        f.settle();
        QCOMPARE(f.state.searchText(), QString());
        QCOMPARE(f.state.filter(), Filter::out);
        // The filter set before the search still applies, so only the product that is out returns
        // to the list, while the labels count all four again.
        QCOMPARE(f.visibleNames(), QStringList({"apple pie"}));
        QCOMPARE(f.segmentLabels(), QStringList({"All (4)", "Low (1)", "Out (1)", "Healthy"}));
    }

    // What the dialog is confirmed with -> what is recorded: one operation with its payload in
    // the server's key order, the stored stock and version moved, the card showing it.
    void adjustment_data() {
        QTest::addColumn<int>("movement"); // 0 receive, 1 remove, 2 remove then receive
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("confirmed");
        // An empty tail also switches adjustment() to its other branch, which expects no operation
        // and an unchanged row.
        QTest::addColumn<QString>("payloadTail"); // the payload after external_id; empty: none
        QTest::addColumn<double>("stock");
        QTest::addColumn<QString>("badge");

        // The payload is compared as text, so key order and number form both count: a whole
        // quantity is written "5.0", not "5". In each row the expected stock is 10 plus this
        // delta.
        const auto tail = [](const char* delta, const char* movement, const char* reason) {
            return QStringLiteral(R"("product_id":"p1","quantity_delta":%1,"movement_type":"%2",)"
                                  R"("reason":"%3"})")
                .arg(QLatin1String(delta), QLatin1String(movement), QLatin1String(reason));
        };
        QTest::newRow("receive 5")
            << 0 << "5"
            << "" << true << tail("5.0", "received", "") << 15.0 << "In stock";
        // 10 - 12 = -2: removing more than is in stock is recorded in full and not cut off at
        // zero.
        QTest::newRow("remove 12")
            << 1 << "12"
            << "damaged" << true << tail("-12.0", "removed", "damaged") << -2.0 << "Out of stock";
        QTest::newRow("2.5 accepted")
            << 0 << " 2.5 "
            << "" << true << tail("2.5", "received", "") << 12.5 << "In stock";
        QTest::newRow("reason trimmed")
            << 0 << "1"
            << "  Supplier delivery 42 \t" << true
            << tail("1.0", "received", "Supplier delivery 42") << 11.0 << "In stock";
        // The movement chosen last decides the sign, so the 3 is added.
        QTest::newRow("remove then receive")
            << 2 << "3"
            << "" << true << tail("3.0", "received", "") << 13.0 << "In stock";
        // "1e1" is read as 10, which brings the stock to exactly 0.
        QTest::newRow("exponent") << 1 << "1e1"
                                  << "" << true << tail("-10.0", "removed", "") << 0.0
                                  << "Out of stock";
        // Zero, a negative, nothing, a decimal comma, a lone point, infinity and a word:
        // confirming any of them leaves the stock at 10. addRow formats the row name, which newRow
        // does not.
        for (const char* quantity : {"0", "-3", "", "2,5", ".", "inf", "abc"}) {
            QTest::addRow("quantity \"%s\" records nothing", quantity)
                << 0 << quantity << "" << true << "" << 10.0 << "In stock";
        }
        QTest::newRow("cancelled") << 0 << "5"
                                   << "" << false << "" << 10.0 << "In stock";
    }
    void adjustment() {
        QFETCH(int, movement);
        QFETCH(QString, quantity);
        QFETCH(QString, reason);
        QFETCH(bool, confirmed);
        QFETCH(QString, payloadTail);
        QFETCH(double, stock);
        QFETCH(QString, badge);

        InventoryFixture f;
        f.store({stockProduct("p1", "Rice 5kg", 10, 5, 1000, 4)});
        f.settle();
        // The task is kept and not run yet, because it can only finish once the dialog below is
        // confirmed or cancelled.
        auto task = startAdjustment(f.state, "p1");
        StockAdjustmentState* dialog = f.state.adjustment();
        QVERIFY(dialog && dialog->isOpen());
        QCOMPARE(dialog->title(), "Update Rice 5kg");
        // The dialog keeps one decimal even for whole numbers, unlike the cards, which show "3
        // units".
        QCOMPARE(dialog->currentStockText(), "10.0 units");
        QCOMPARE(dialog->movementType(), "received");
        QCOMPARE(dialog->quantityText(), QString());
        // Movement 0 leaves the choice untouched, so those rows rely on "received" being the
        // default.
        if (movement > 0) {
            dialog->setMovementIndex(1);
        }
        if (movement > 1) {
            dialog->setMovementIndex(0);
        }
        dialog->setQuantityText(quantity);
        dialog->setReasonText(reason);
        QSignalSpy reads(&f.state, &InventoryPageState::productsLoaded);
        confirmed ? dialog->confirm() : dialog->cancel();
        // The dialog closes at once in every row, even when the quantity is refused.
        QVERIFY(!dialog->isOpen());
        runTask(std::move(task));
        // One read shows a recorded adjustment; its change announcement reads nothing more.
        QTest::qWait(CoalescedReload::defaultSpacingMs * 2);
        QCOMPARE(reads.count(), payloadTail.isEmpty() ? 0 : 1);

        const std::vector<Json> outbox = f.outbox();
        const Json stored = *f.storedProduct("p1");
        if (payloadTail.isEmpty()) {
            QCOMPARE(outbox.size(), size_t(0));
            QCOMPARE(stored["stock_quantity"], 10.0);
            QCOMPARE(stored["version"], 4);
            return;
        }
        QCOMPARE(outbox.size(), size_t(1));
        const QString id = QString::fromStdString(outbox[0]["operation_id"].get<std::string>());
        QCOMPARE(QUuid::fromString(id).version(), QUuid::Random);
        // 36 characters means the form without braces; with them it would be 38.
        QCOMPARE(id.size(), 36);
        QCOMPARE(outbox[0]["operation_type"], "inventory.adjust");
        // The id is random, so it is taken from the operation itself. This also requires
        // external_id to equal operation_id.
        QCOMPARE(QString::fromStdString(outbox[0]["payload_json"].get<std::string>()),
                 QStringLiteral(R"({"external_id":"%1",)").arg(id) + payloadTail);
        QCOMPARE(stored["stock_quantity"], stock);
        QCOMPARE(stored["version"], 5);
        // Stored as true, the flag comes back from the database as the number 1.
        QCOMPARE(stored["is_active"], 1);
        // The list was read again: the card shows the new stock.
        QCOMPARE(f.state.products().front().stockQuantity, stock);
        QCOMPARE(cardRole(f.state, 0, InventoryListModel::BadgeTextRole).toString(), badge);
    }

    // Two adjustments of one product confirmed before either is written both count, and a change
    // pulled since the list was read is kept: the stock moves from the stored row.
    void adjustmentsAddToTheStoredRow() {
        InventoryFixture f;
        f.store({stockProduct("p1", "Rice 5kg", 10, 5, 1000, 4)});
        f.settle();

        auto first = startAdjustment(f.state, "p1");
        f.state.adjustment()->setQuantityText("5");
        f.state.adjustment()->confirm();
        // The first task has not been run to its end, so this dialog opens on a list that does not
        // show the 5 received.
        auto second = startAdjustment(f.state, "p1"); // still listed with 10
        f.state.adjustment()->setMovementIndex(1);
        f.state.adjustment()->setQuantityText("3");
        f.state.adjustment()->confirm();
        runTask(std::move(first));
        runTask(std::move(second));
        QCOMPARE(f.outbox().size(), size_t(2));
        // 10 + 5 - 3 = 12. Working from the listed 10, the second adjustment would have stored 7
        // and lost the first.
        QCOMPARE((*f.storedProduct("p1"))["stock_quantity"], 12.0);
        // Each adjustment raises the version by one: 4 to 5 to 6.
        QCOMPARE((*f.storedProduct("p1"))["version"], 6);

        // A pull brings a newer row after the list was read.
        runTask(f.database.upsertProduct(stockProduct("p1", "Rice 5 kg bag", 40, 5, 1000, 9)));
        auto third = startAdjustment(f.state, "p1"); // listed with 12, version 6
        f.state.adjustment()->setQuantityText("1");
        f.state.adjustment()->confirm();
        runTask(std::move(third));
        // 40 + 1 = 41 and version 9 + 1 = 10, both from the pulled row; the stale list would give
        // 13 and 7. The name shows that an adjustment does not write back the listed product's
        // other fields.
        const Json stored = *f.storedProduct("p1");
        QCOMPARE(stored["stock_quantity"], 41.0);
        QCOMPARE(stored["version"], 10);
        QCOMPARE(stored["name"], "Rice 5 kg bag");
    }
};

// The class declares Q_OBJECT in a source file, so its generated .moc has to be included below it,
// or the program does not link.
OSTREL_TEST_GUILESS_MAIN(TestInventoryState)
#include "tst_inventory_state.moc"
