// The dashboard inside the shell, rendered offscreen: the greeting by the hour, the metric grid's
// columns by the window's width, the quick actions switching areas, and what the lists show.
#include "capture_server.h"
#include "features/dashboard/dashboard_page_state.h"
#include "shell/home_shell_state.h"
#include "sync_fixture.h"
#include "test_program.h"
#include "ui_test_support.h"

using Json = nlohmann::ordered_json;

namespace {

// The shell on an empty database, with the server out of reach and the tour already seen.
struct ShellWindow {
    // The fixture has to be complete before the window, because properties(f) hands the QML
    // pointers to the fixture's members.
    ShellWindow()
        : f(QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(closedPort()))),
          view(QStringLiteral("HomeShell { anchors.fill: parent; api: testApi; "
                              "database: testDatabase; sync: testSync; "
                              "preferences: testPreferences }"),
               QSize(1280, 800), properties(f)) {}

    // Stores the tour flag before the QML is created, so the shell finds it set when it starts.
    // The map holds plain pointers into the fixture, which must therefore outlive the window.
    static QVariantMap properties(SyncFixture& f) {
        f.env.preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
        return {{QStringLiteral("testApi"), QVariant::fromValue(&f.api)},
                {QStringLiteral("testDatabase"), QVariant::fromValue(&f.database)},
                {QStringLiteral("testSync"), QVariant::fromValue(&f.sync)},
                {QStringLiteral("testPreferences"), QVariant::fromValue(&f.env.preferences)}};
    }

    DashboardPageState* dashboard() const {
        return view.find<DashboardPageState>(QStringLiteral("dashboardState"));
    }
    HomeShellState* shell() const {
        return view.find<HomeShellState>(QStringLiteral("homeShellState"));
    }
    QQuickItem* item(const char* name) const {
        return view.find<QQuickItem>(QString::fromLatin1(name));
    }
    // Clicks the centre of the named item as a user would. The checks return from this function
    // only: a failed one is recorded, but the calling test runs on.
    void click(const char* name) {
        QQuickItem* target = item(name);
        QVERIFY2(target && shown(target), name);
        // A mouse event outside the window would never reach the item, so a target that is visible
        // but lies beyond the edge is reported by name here.
        QVERIFY2(view.window()->contentItem()->contains(centreOf(target)), name);
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, centreOf(target));
    }

    // The order of these two members matters: the fixture is built first and destroyed last, so
    // the QML never holds a pointer to an object that is gone.
    SyncFixture f;
    QmlWindow view;
};

} // namespace

// One window serves all the tests, and Qt Test runs them in the order they are declared, so the
// clock, the window size and the database carry over. sectionsWithProducts() has to come after
// actionsSwitchAreas(): once it has stored a product, the landing that the latter clicks on is no
// longer shown.
class TestDashboardView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        setUpUiTests();
        w = std::make_unique<ShellWindow>();
        QVERIFY(w->view.window());
        QVERIFY(w->dashboard());
        // The first load runs on the event loop. Waiting for its end keeps the later tests from
        // meeting a half-loaded page.
        QTRY_VERIFY(!w->dashboard()->loading());
    }
    // Every binding of the page resolved: no QML warning in any of the states shown.
    void cleanupTestCase() {
        // The warnings belong to the window, so they must be read before reset() destroys it.
        QVERIFY2(w->view.warnings.isEmpty(), qPrintable(w->view.warnings.join(QLatin1Char('\n'))));
        w.reset();
    }

    // The rows sit on both sides of the limits: morning ends at 11:59, afternoon runs from 12:00
    // to 16:59, and evening lasts from 17:00 to 23:59.
    void greetingByTheHour_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("00:00") << QTime(0, 0) << "Good morning,";
        QTest::newRow("11:59") << QTime(11, 59) << "Good morning,";
        QTest::newRow("12:00") << QTime(12, 0) << "Good afternoon,";
        QTest::newRow("16:59") << QTime(16, 59) << "Good afternoon,";
        QTest::newRow("17:00") << QTime(17, 0) << "Good evening,";
        QTest::newRow("23:59") << QTime(23, 59) << "Good evening,";
    }

    void greetingByTheHour() {
        QFETCH(QTime, time);
        QFETCH(QString, greeting);
        // The time is captured by value because the page keeps the clock after this function
        // returns. The label is read straight afterwards without waiting, so setClock() has to
        // update the greeting before it returns.
        w->dashboard()->setClock([time] { return QDateTime(QDate(2026, 5, 1), time); });
        QCOMPARE(w->item("greeting")->property("text").toString(), greeting);
        QCOMPARE(w->item("userLabel")->property("text").toString(),
                 QStringLiteral("Ostrel Retail user"));
    }

    // Four columns from a 700-pixel window, two below; cards 1.35 times as wide as high.
    void metricColumnsByWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("699") << 699 << 2;
        QTest::newRow("700") << 700 << 4;
        QTest::newRow("1280") << 1280 << 4;
    }

    void metricColumnsByWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        w->view.window()->setWidth(width);
        // The new width reaches the layout through the event loop, so the column count is polled.
        // Cards are looked up only after it has settled.
        QTRY_COMPARE(w->item("metricGrid")->property("columns").toInt(), columns);
        const QList<QObject*> cards = w->view.findAll(QStringLiteral("metricCard"));
        QCOMPARE(cards.size(), 4);
        auto* first = qobject_cast<QQuickItem*>(cards[0]);
        auto* last = qobject_cast<QQuickItem*>(cards[3]);
        // Compares the ratio in hundredths, 1.35 being 135, so that a fraction of a pixel in the
        // card's size does not fail the test.
        QTRY_COMPARE(qRound(first->width() / first->height() * 100), 135);
        // The fourth card shares the first one's row only with four columns; with two it lies in
        // the second row.
        QCOMPARE(last->y() == first->y(), columns == 4);
        // The first card starts at x = 0, so the second card's x less the first one's width is the
        // gap between them, 12 pixels.
        QCOMPARE(qRound(cards[1]->property("x").toReal() - first->width()), 12);
    }

    // The quick actions and the landing's button select areas as the navigation bar does; the
    // app-bar title follows.
    void actionsSwitchAreas() {
        w->view.window()->resize(1280, 1200); // the landing's button in sight

        HomeShellState* shell = w->shell();
        QTRY_VERIFY(shown(w->item("emptyLanding")));
        QVERIFY(!shown(w->item("dashboardSections")));
        // Pairs a button with the area it must open. Two buttons lead to area 2, one among the
        // quick actions and one on the landing.
        const QList<std::pair<const char*, int>> actions = {{"action_sell", 1},
                                                            {"action_inventory", 2},
                                                            {"action_documents", 3},
                                                            {"openInventoryButton", 2}};
        QStringList titles;
        for (const auto& [name, index] : actions) {
            // The buttons are on the dashboard, area 0, and the previous click has left it, so
            // each round goes back and waits for the button to show again.
            shell->setCurrentIndex(0);
            QTRY_VERIFY(shown(w->item(name)));
            w->click(name);
            QTRY_COMPARE(shell->currentIndex(), index);
            titles << w->item("appBar")->property("title").toString();
        }
        QCOMPARE(titles, (QStringList{"New sale", "Inventory", "Documents", "Inventory"}));
        // The next test expects to find the dashboard in front and does not switch to it itself.
        shell->setCurrentIndex(0);
    }

    // With products the landing gives way to the stock and receipt sections.
    void sectionsWithProducts() {
        // A stock of 3 is below the low-stock level of 5, so the product must appear as the one
        // stock row and the healthy message must stay hidden.
        const Json low = {{"id", "p1"},
                          {"name", "Sugar 1 kg"},
                          {"sku", "SUG-1"},
                          {"barcode", nullptr},
                          {"selling_price", 5000.0},
                          {"cost_price", 4000.0},
                          {"stock_quantity", 3.0},
                          {"low_stock_level", 5.0},
                          {"is_active", true},
                          {"version", 1},
                          {"updated_at", "2026-05-01T09:30:00Z"}};
        // The write has to finish before the refresh, so that the reload finds the product.
        runTask(w->f.database.upsertProduct(low));
        w->dashboard()->pullToRefresh();
        QTRY_VERIFY(shown(w->item("dashboardSections")));
        QVERIFY(!shown(w->item("emptyLanding")));
        // The refresh indicator must go away even though the server cannot be reached.
        QTRY_VERIFY(!w->item("dashboardList")->property("refreshing").toBool());
        QCOMPARE(w->view.findAll(QStringLiteral("stockRow")).size(), 1);
        QVERIFY(!shown(w->item("stockHealthy")));
        QVERIFY(shown(w->item("receiptsEmpty")));
        w->click("viewInventoryButton");
        QTRY_COMPARE(w->shell()->currentIndex(), 2);
    }

private:
    // Held by pointer so that the window is created after setUpUiTests() and destroyed in
    // cleanupTestCase(), not with the test object.
    std::unique_ptr<ShellWindow> w;
};

OSTREL_TEST_MAIN(TestDashboardView)
#include "tst_dashboard_view.moc"
