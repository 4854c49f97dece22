// The product lists' model under QAbstractItemModelTester: roles, and reloads that update rows in
// place (a sale or an adjustment) against reloads that change which products are listed.
#include "features/product_list_model.h"
#include "test_program.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds product rows by id, loads them into a ProductListModel and checks which model signals a
// reload or a one-row replacement sends. Two calls of row() with the same arguments give equal
// rows, so a difference between two lists comes from the ids or from the fields a test edits. A
// QAbstractItemModelTester is attached before the first setRows(), which puts that load under its
// checks too. The spies are created after the first load, so they count only what the test does
// next.
ProductRow row(const QString& id, double stock = 5, qint64 version = 1) {
    ProductRow product;
    product.id = id;
    product.name = "Product " + id;
    product.sku = "SKU-" + id;
    product.sellingPrice = 1500;
    product.costPrice = 1000;
    product.stockQuantity = stock;
    product.lowStockLevel = 2;
    product.isActive = true;
    product.version = version;
    product.updatedAt = QStringLiteral("2024-05-01T09:30:00Z");
    return product;
}

// Keeps the order of the ids, since tests name rows by position: "c" in {"a", "b", "c"} is model
// row 2.
std::vector<ProductRow> rows(const QStringList& ids) {
    std::vector<ProductRow> out;
    for (const QString& id : ids) {
        out.push_back(row(id));
    }
    return out;
}

// Row ranges signalled by dataChanged, first to last.
using Ranges = QList<QPair<int, int>>;

} // namespace

// QtTest runs the private slots itself, and calls reload() once for each row that reload_data()
// adds.
class TestProductListModel : public QObject {
    Q_OBJECT

private slots:
    void rolesGiveTheColumns() {
        ProductListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        std::vector<ProductRow> list = rows({"a", "b"});
        list[1].barcode = QStringLiteral("600123");
        model.setRows(list);

        const QHash<int, QByteArray> names = model.roleNames();
        // Finds the role number from its QML name. QHash::key gives 0 for a name that is not
        // there, and 0 is Qt::DisplayRole, so a misspelt role reads the display text instead of
        // failing here.
        auto value = [&](int r, const char* role) {
            return model.data(model.index(r), names.key(role));
        };
        QCOMPARE(value(0, "productId").toString(), QStringLiteral("a"));
        QCOMPARE(value(0, "name").toString(), QStringLiteral("Product a"));
        QVERIFY(!value(0, "barcode").isValid()); // no barcode: null in QML
        QCOMPARE(value(1, "barcode").toString(), QStringLiteral("600123"));
        QCOMPARE(value(0, "stockQuantity").toDouble(), 5.0);
        QCOMPARE(value(0, "version").toLongLong(), qint64(1));
        QCOMPARE(value(0, "isActive").toBool(), true);
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(),
                 QStringLiteral("Product a"));
        QCOMPARE(model.indexOfId(QStringLiteral("b")), 1);
        QCOMPARE(model.indexOfId(QStringLiteral("z")), -1);
    }

    // Stock and version moved on some rows: dataChanged for each run of changed rows, no reset,
    // no rows inserted or removed. Other lists: a reset.
    void reload_data() {
        QTest::addColumn<QStringList>("nextIds");
        // Positions in nextIds, not in the first list; reload() uses them to index the next rows.
        QTest::addColumn<QList<int>>("changedRows"); // rows whose stock and version move
        QTest::addColumn<bool>("reset");
        QTest::addColumn<Ranges>("ranges");
        const QStringList ids{"a", "b", "c", "d", "e"};
        QTest::newRow("nothing moved") << ids << QList<int>{} << false << Ranges{};
        QTest::newRow("one row") << ids << QList<int>{2} << false << Ranges{{2, 2}};
        // Rows 0 and 1 adjoin and share one signal, while row 4 stands apart and gets its own.
        QTest::newRow("two runs") << ids << QList<int>{0, 1, 4} << false << Ranges{{0, 1}, {4, 4}};
        QTest::newRow("every row") << ids << QList<int>{0, 1, 2, 3, 4} << false << Ranges{{0, 4}};
        QTest::newRow("a product added")
            << QStringList{"a", "b", "c", "d", "e", "f"} << QList<int>{} << true << Ranges{};
        QTest::newRow("a product gone")
            << QStringList{"a", "b", "d", "e"} << QList<int>{} << true << Ranges{};
        // The count stays at five here, so the reset has to come from comparing ids by position,
        // not from the size.
        QTest::newRow("order changed")
            << QStringList{"b", "a", "c", "d", "e"} << QList<int>{} << true << Ranges{};
        QTest::newRow("emptied") << QStringList{} << QList<int>{} << true << Ranges{};
    }

    void reload() {
        QFETCH(QStringList, nextIds);
        QFETCH(QList<int>, changedRows);
        QFETCH(bool, reset);
        QFETCH(Ranges, ranges);
        ProductListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rows({"a", "b", "c", "d", "e"}));

        std::vector<ProductRow> next = rows(nextIds);
        for (int r : changedRows) {
            // A changed row goes from stock 5 to 3 and from version 1 to 2; its id stays, so it is
            // still the same product.
            next[size_t(r)].stockQuantity -= 2;
            next[size_t(r)].version += 1;
        }
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy counts(&model, &ProductListModel::countChanged);
        model.setRows(next);

        QCOMPARE(resets.count(), reset ? 1 : 0);
        QCOMPARE(inserts.count() + removals.count(), 0);
        // The first load had five rows. Emptying the list signals the count once, while a new
        // order of the same five resets without a count signal.
        QCOMPARE(counts.count(), nextIds.size() != 5 ? 1 : 0);
        Ranges signalled;
        // The first two arguments of dataChanged are the top-left and bottom-right indexes, here
        // the first and last row of a run.
        for (const QList<QVariant>& change : changes) {
            signalled.append({change[0].toModelIndex().row(), change[1].toModelIndex().row()});
        }
        QCOMPARE(signalled, ranges);
        QVERIFY(model.rows() == next);
    }

    // One row replaced: dataChanged for it alone; the same values or a row out of range: nothing.
    void replaceRow() {
        ProductListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rows({"a", "b", "c"}));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        ProductRow sold = row("b", 3, 2);
        model.replaceRow(1, sold);
        // The row already holds these values, so this second call must stay silent.
        model.replaceRow(1, sold);
        // Row 3 is one past the end of a three-row list. With the call for row -1 it covers both
        // sides of the range.
        model.replaceRow(3, row("d"));
        model.replaceRow(-1, row("d"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes[0][0].toModelIndex().row(), 1);
        QCOMPARE(changes[0][1].toModelIndex().row(), 1);
        QVERIFY(model.at(1) == sold);
        QCOMPARE(model.count(), 3);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestProductListModel)
#include "tst_product_list_model.moc"
