// The shell inside the real root, rendered offscreen: start-up after the first frame (the update
// dialog, then the tour), what the view binds, the keyboard shortcuts and the menu, sign-out and
// the next sign-in.
#include "app_root.h"
#include "capture_server.h"
#include "features/auth/login_page_state.h"
#include "features/dashboard/dashboard_page_state.h"
#include "features/inventory/inventory_page_state.h"
#include "features/pos/pos_page_state.h"
#include "kit/snack_bar.h"
#include "run_task.h"
#include "shell/home_shell_state.h"
#include "stand_in_server.h"
#include "test_env.h"
#include "test_program.h"
#include "ui_test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

namespace {
const QString tourFlag = QString::fromLatin1(HomeShellState::tourFlag);
} // namespace

class TestShellView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    // First start: no update on offer, so the tour follows the first frame; it closes only through
    // its own buttons. Sign-out removes the token; the next sign-in starts at Home without a tour.
    void firstStartTourSignOutAndBack() {
        StandInServer server;
        QVERIFY(server.start());
        TestEnv env;
        ApiClient probe(env.tokens, env.preferences, server.config());
        runTask(probe.login(QStringLiteral("admin"), QStringLiteral("admin123")));
        AppRoot root(env, server.config());
        QTRY_VERIFY(root.find<HomeShellState>());
        HomeShellState* shell = root.find<HomeShellState>();
        QCOMPARE(shell->preferences(), &env.preferences);

        QTRY_VERIFY(shell->tour() && root.popupOpen("welcomeTour"));
        QCOMPARE(root.find("welcomeTour")->property("closePolicy").toInt(), 0);
        QTest::keyClick(root.window(), Qt::Key_Escape);
        QVERIFY(shell->tour()->isOpen());
        for (int i = 0; i < 5; ++i) {
            shell->tour()->advance();
        }
        QTRY_VERIFY(!root.popupOpen("welcomeTour"));
        QVERIFY(env.preferences.flag(tourFlag));

        // The view follows the state: title, navigation, sync button.
        shell->setCurrentIndex(3);
        QCOMPARE(root.find<QObject>("appBar")->property("title").toString(),
                 QStringLiteral("Documents"));
        QCOMPARE(root.find<QObject>("areaStack")->property("currentIndex").toInt(), 3);
        // The start-up synchronisation against the stand-in server ends up to date.
        QTRY_COMPARE(root.find<QObject>("syncButton")->property("tooltip").toString(),
                     QStringLiteral("Up to date — tap to sync now"));
        QCOMPARE(root.find<QObject>("syncButton")->property("enabled").toBool(), true);

        shell->chooseMenuEntry(QStringLiteral("logout"));
        QTRY_VERIFY(root.find<LoginPageState>());
        QCOMPARE(runTask(env.tokens.read(tokenName)), std::nullopt);

        LoginPageState* login = root.find<LoginPageState>();
        login->setUsername(QStringLiteral("admin"));
        login->setPassword(QStringLiteral("admin123"));
        login->submit();
        QTRY_VERIFY(root.find<HomeShellState>());
        HomeShellState* second = root.find<HomeShellState>();
        QCOMPARE(second->currentIndex(), 0);
        QTRY_VERIFY(second->firstFrameSeen());
        QTest::qWait(500);
        QCOMPARE(second->tour(), nullptr);
    }

    // The Sell area is made once with the shell's services: it lists what the first
    // synchronisation pulled once it is shown, its cart survives visits to other areas, and the
    // next shell (after a sign-out) starts with an empty cart.
    void sellAreaKeepsItsCartAcrossAreas() {
        StandInServer server;
        QVERIFY(server.start());
        TestEnv env;
        signedInBefore(env, server, QStringLiteral("cashier"));
        AppRoot root(env, server.config());
        QTRY_VERIFY(root.find<HomeShellState>());
        HomeShellState* shell = root.find<HomeShellState>();
        auto* pos = root.find<PosPageState>("posPageState");
        QVERIFY(pos);
        QCOMPARE(pos->database(), root.state.database());
        QCOMPARE(pos->sync(), root.state.sync());
        QTRY_VERIFY_WITH_TIMEOUT(!runTask(root.state.database()->productRows()).empty(), 20000);
        QTRY_VERIFY(!root.state.sync()->isRunning());

        shell->setCurrentIndex(1);
        QTRY_VERIFY(pos->products()->count() > 0);
        QString id;
        for (const ProductRow& row : pos->products()->rows()) {
            if (row.stockQuantity >= 1) {
                id = row.id;
                break;
            }
        }
        QVERIFY(pos->addToCart(id));
        shell->setCurrentIndex(3);
        shell->setCurrentIndex(1);
        QCOMPARE(root.find<PosPageState>("posPageState"), pos);
        QCOMPARE(pos->cart().quantity(id), 1.0);

        // "Sale saved…" shows above the navigation bar, not over its destinations; once the shell
        // is gone, messages go back to the window's bottom edge.
        const auto snackBarBottom = [&] {
            auto* bar = root.find<QQuickItem>("snackBar");
            return bar->mapToScene(QPointF(0, bar->height())).y();
        };
        pos->checkout();
        QTRY_COMPARE(SnackBar::instance()->text(),
                     QStringLiteral("Sale saved. It will sync automatically."));
        auto* navigation = root.find<QQuickItem>("navigationBar");
        QTRY_COMPARE(snackBarBottom(), navigation->mapToScene(QPointF(0, 0)).y() - 16);

        shell->chooseMenuEntry(QStringLiteral("logout"));
        QTRY_VERIFY(root.find<LoginPageState>());
        SnackBar::instance()->show(QStringLiteral("Signed out."));
        QTRY_COMPARE(snackBarBottom(), root.window()->height() - 16.0);
        SnackBar::instance()->dismiss();
        LoginPageState* login = root.find<LoginPageState>();
        login->setUsername(QStringLiteral("cashier"));
        login->setPassword(QStringLiteral("cashier123"));
        login->submit();
        QTRY_VERIFY(root.find<PosPageState>("posPageState"));
        QVERIFY(root.find<PosPageState>("posPageState")->cart().isEmpty());
    }

    // Every area shows what the local database holds, without a gesture: on a fresh install the
    // stock area lists what the first synchronisation pulled (it was made before the pull), and a
    // sale made in Sell lowers the stock in the stock area at once and is counted on Home once
    // the server has it, once.
    void areasFollowTheLocalDatabase() {
        StandInServer server;
        QVERIFY(server.start());
        TestEnv env;
        signedInBefore(env, server, QStringLiteral("cashier"));
        AppRoot root(env, server.config());
        QTRY_VERIFY(root.find<HomeShellState>());
        HomeShellState* shell = root.find<HomeShellState>();
        auto* inventory = root.find<InventoryPageState>();
        auto* dashboard = root.find<DashboardPageState>();
        auto* pos = root.find<PosPageState>("posPageState");
        QVERIFY(inventory && dashboard && pos);

        QTRY_VERIFY_WITH_TIMEOUT(!dashboard->loading(), 20000);
        QTRY_VERIFY(!root.state.sync()->isRunning());
        const std::size_t stored = runTask(root.state.database()->productRows()).size();
        QVERIFY(stored > 0);
        QTRY_COMPARE(inventory->products().size(), stored);
        QCOMPARE(dashboard->activeProductCount(), qint64(stored));

        shell->setCurrentIndex(HomeShellState::sellIndex);
        QTRY_VERIFY(pos->products()->count() > 0);
        const ProductRow* sold = nullptr;
        const std::vector<ProductRow> listed = pos->products()->rows(); // a copy
        for (const ProductRow& row : listed) {
            if (row.stockQuantity >= 2) {
                sold = &row;
                break;
            }
        }
        QVERIFY(sold);
        const QString id = sold->id;
        const double stockBefore = sold->stockQuantity;
        const int salesBefore = dashboard->todayCount();
        const double takingsBefore = dashboard->todayTotal();
        QVERIFY(pos->addToCart(id));
        QVERIFY(pos->addToCart(id));
        pos->checkout();

        shell->setCurrentIndex(HomeShellState::inventoryIndex);
        const auto stockInInventory = [&] {
            for (const ProductRow& row : inventory->products()) {
                if (row.id == id) {
                    return row.stockQuantity;
                }
            }
            return -1.0;
        };
        QTRY_COMPARE(stockInInventory(), stockBefore - 2);

        shell->setCurrentIndex(HomeShellState::dashboardIndex);
        QTRY_COMPARE_WITH_TIMEOUT(dashboard->todayCount(), salesBefore + 1, 10000);
        QVERIFY(dashboard->todayTotal() > takingsBefore);
        QTRY_COMPARE(dashboard->pendingOperations(), 0);
        // Nothing refreshes in a loop, and the sale is counted once.
        QTest::qWait(500);
        QCOMPARE(dashboard->todayCount(), salesBefore + 1);
    }

    // Alt+1…4 select the areas through the real window; the menu has its two new entries above
    // the four that were there, and "Keyboard shortcuts" opens the dialog that lists them. While
    // the dialog is open the areas stay as they are.
    void keyboardShortcutsAndTheMenu() {
        StandInServer server;
        QVERIFY(server.start());
        TestEnv env;
        signedInBefore(env, server, QStringLiteral("admin"));
        AppRoot root(env, server.config());
        QTRY_VERIFY(root.find<HomeShellState>());
        HomeShellState* shell = root.find<HomeShellState>();
        QQuickWindow* window = root.window();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(shell->firstFrameSeen());
        auto* stack = root.find<QObject>("areaStack");

        QTest::keyClick(window, Qt::Key_2, Qt::AltModifier);
        QTRY_COMPARE(stack->property("currentIndex").toInt(), 1);
        QCOMPARE(root.find<QObject>("appBar")->property("title").toString(),
                 QStringLiteral("New sale"));
        QTest::keyClick(window, Qt::Key_4, Qt::AltModifier);
        QTRY_COMPARE(shell->currentIndex(), 3);
        QTest::keyClick(window, Qt::Key_1, Qt::AltModifier);
        QTRY_COMPARE(shell->currentIndex(), 0);

        auto* menuButton = root.find<QQuickItem>("menuButton");
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            menuButton->mapToScene(QPointF(menuButton->width() / 2, menuButton->height() / 2))
                .toPoint());
        QTRY_VERIFY(root.popupOpen("shellMenu"));
        QObject* menu = root.find("shellMenu");
        QStringList entries;
        for (int i = 0; i < menu->property("count").toInt(); ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item),
                                      Q_ARG(int, i));
            entries << item->property("text").toString() + QLatin1Char('|') +
                           item->property("detail").toString();
        }
        QCOMPARE(entries,
                 QStringList({"Waiting to sync|0", "Printer and receipt|", "Shift and cash-up|",
                              "Sales|", "Keyboard shortcuts|", "Take app tour|", "Privacy policy|",
                              "Delete account and data|", "Print last receipt|", "Open drawer|",
                              "Sign out|"}));
        auto* entry = root.find<QQuickItem>("menu_shortcuts");
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
        QTRY_VERIFY(root.popupOpen("shortcutsDialog"));
        QTRY_VERIFY(!root.popupOpen("shellMenu"));
        QStringList actions;
        for (QObject* action : findAllIn(window, QStringLiteral("shortcutAction"))) {
            actions << action->property("text").toString();
        }
        QCOMPARE(actions,
                 QStringList({"Focus the counter's search", "Park the cart", "Parked carts",
                              "Sales: find, print again, return", "Discount on the whole sale",
                              "Cash checkout", "Payment: card, mobile money or several tenders",
                              "Home", "Sell", "Inventory", "Documents"}));

        QTest::keyClick(window, Qt::Key_2, Qt::AltModifier);
        QTest::qWait(100);
        QCOMPARE(shell->currentIndex(), 0);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!shell->shortcutsOpen());
        QTest::keyClick(window, Qt::Key_3, Qt::AltModifier);
        QTRY_COMPARE(shell->currentIndex(), 2);
    }

    // An update offered at start: its dialog first, the tour only once it has closed. A mandatory
    // dialog ignores Escape and offers no "Remind me later".
    void updateDialogBeforeTheTour_data() {
        QTest::addColumn<bool>("mandatory");
        QTest::newRow("optional") << false;
        QTest::newRow("mandatory") << true;
    }

    void updateDialogBeforeTheTour() {
        QFETCH(bool, mandatory);
        CaptureServer server;
        server.body =
            QByteArray(R"({"update_available":true,"version":"1.4.0","build_number":9,)"
                       R"("download_url":"/downloads/setup.exe","release_notes":"Faster.",)"
                       R"("mandatory":)") +
            (mandatory ? "true}" : "false}");
        TestEnv env;
        runTask(env.tokens.write(tokenName,
                                 makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + 3600)));
        AppRoot root(env, server.config());
        QTRY_VERIFY(root.find<HomeShellState>());
        HomeShellState* shell = root.find<HomeShellState>();
        QTRY_VERIFY(root.popupOpen("updateDialog"));
        QCOMPARE(root.find<QQuickItem>("remindLaterButton")->isVisible(), !mandatory);
        QCOMPARE(root.find<QQuickItem>("mandatoryNote")->isVisible(), mandatory);
        QVERIFY(root.find<QQuickItem>("whatsNewHeading")->isVisible());
        QCOMPARE(shell->tour(), nullptr);

        QTest::keyClick(root.window(), Qt::Key_Escape);
        if (mandatory) {
            QTest::qWait(300);
            QVERIFY(root.popupOpen("updateDialog"));
            QCOMPARE(shell->tour(), nullptr);
        } else {
            QTRY_VERIFY(!root.popupOpen("updateDialog"));
            QTRY_VERIFY(shell->tour() && root.popupOpen("welcomeTour"));
        }
    }
};

OSTREL_TEST_MAIN(TestShellView)
#include "tst_shell_view.moc"
