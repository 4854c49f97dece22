// The list model over gadget rows under QAbstractItemModelTester: a role per gadget property, and
// reloads that change rows in place, add rows at the end or drop rows from the end.
#include "features/gadget_list_model.h"
#include "test_program.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Checks a list model that takes its roles from a gadget's meta-object, using a small struct with
// two properties. Rows are written as short "name:units" strings, which lines() turns into
// structs. Both tests keep a QAbstractItemModelTester attached while setRows runs, so a broken
// model contract fails them too. One test reads values through the role names; the other calls
// setRows twice and compares the signals of the second call with the expected rows.
struct Line {
    // Gives the struct a staticMetaObject while it stays a plain copyable value. The macro ends in
    // private access, hence the public label before the fields.
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int units MEMBER units)
public:
    QString name;
    int units = 0;

    bool operator==(const Line&) const = default;
};

// "a:1 b:2" as lines.
QList<Line> lines(const QString& text) {
    QList<Line> list;
    // Skipping empty parts makes "" an empty list; otherwise it would yield one part without a
    // colon, and fields[1] would be out of range.
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList fields = part.split(QLatin1Char(':'));
        list.append({fields[0], fields[1].toInt()});
    }
    return list;
}

using Range = QPair<int, int>;

} // namespace

class TestGadgetListModel : public QObject {
    Q_OBJECT

private slots:
    void rolesAreTheGadgetsProperties() {
        GadgetListModel model(Line::staticMetaObject);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(lines("a:1 b:2"));
        const QHash<int, QByteArray> names = model.roleNames();
        QCOMPARE(names.size(), 2);
        // Role numbers belong to the model, so they are looked up by property name.
        QCOMPARE(model.data(model.index(1), names.key("name")).toString(), QStringLiteral("b"));
        QCOMPARE(model.data(model.index(1), names.key("units")).toInt(), 2);
        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
        // Two roles numbered from Qt::UserRole end at + 1, so + 2 is the first number past the
        // last property and must give an invalid value.
        QVERIFY(!model.data(model.index(0), Qt::UserRole + 2).isValid());
        QCOMPARE(model.rows<Line>(), lines("a:1 b:2"));
    }

    // Rows that differ signal dataChanged one by one; a longer list inserts its tail and a shorter
    // one removes it; the model never resets, so a view keeps the delegates of unchanged rows.
    void reloadsInPlace_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<int>>("changed");
        // First and last row, both inclusive as in Qt's signals: going from one row to three
        // inserts {1, 2}.
        QTest::addColumn<Range>("inserted"); // {-1, -1}: none
        QTest::addColumn<Range>("removed");
        const Range none{-1, -1};
        QTest::newRow("same rows") << "a:1 b:2"
                                   << "a:1 b:2" << QList<int>{} << none << none;
        QTest::newRow("one row changed") << "a:1 b:2 c:3"
                                         << "a:1 b:5 c:3" << QList<int>{1} << none << none;
        QTest::newRow("rows added") << "a:1"
                                    << "a:1 b:2 c:3" << QList<int>{} << Range{1, 2} << none;
        QTest::newRow("from empty") << ""
                                    << "a:1" << QList<int>{} << Range{0, 0} << none;
        // Rows are matched by position, not by name: z:1 replaces a:1 as a change of row 0, then
        // rows 1 to 2 go.
        QTest::newRow("rows dropped, one changed") << "a:1 b:2 c:3"
                                                   << "z:1" << QList<int>{0} << none << Range{1, 2};
        QTest::newRow("to empty") << "a:1 b:2"
                                  << "" << QList<int>{} << none << Range{0, 1};
    }
    void reloadsInPlace() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QList<int>, changed);
        QFETCH(Range, inserted);
        QFETCH(Range, removed);
        GadgetListModel model(Line::staticMetaObject);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Filled before the spies are attached, so they record only the second setRows.
        model.setRows(lines(before));

        QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy rowsInserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy rowsRemoved(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy countChanged(&model, &GadgetListModel::countChanged);
        model.setRows(lines(after));

        QList<int> changedRows;
        for (const QList<QVariant>& signal : dataChanged) {
            const QModelIndex first = signal[0].toModelIndex();
            // Equal first and last indexes mean that each signal covers a single row.
            QCOMPARE(signal[1].toModelIndex(), first);
            changedRows << first.row();
        }
        QCOMPARE(changedRows, changed);
        // Argument 0 of these signals is the parent index; 1 and 2 are the first and last row.
        const auto range = [](const QSignalSpy& spy) {
            return spy.isEmpty() ? Range{-1, -1} : Range{spy[0][1].toInt(), spy[0][2].toInt()};
        };
        QCOMPARE(range(rowsInserted), inserted);
        QCOMPARE(range(rowsRemoved), removed);
        QCOMPARE(reset.size(), 0);
        // Each row has one colon, so counting colons counts rows. Three rows becoming one signals
        // countChanged once; a change of content alone does not signal it.
        QCOMPARE(countChanged.size(), before.count(':') == after.count(':') ? 0 : 1);
        QCOMPARE(model.rows<Line>(), lines(after));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestGadgetListModel)
#include "tst_gadget_list_model.moc"
