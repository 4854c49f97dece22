// The shell's state without a window: the sync status button, sign-out, the areas, the menu and
// the welcome tour.
#include "capture_server.h"
#include "escpos_paper.h"
#include "fake_receipt_printer.h"
#include "json_qtest.h"
#include "kit/snack_bar.h"
#include "run_task.h"
#include "services/fire_and_forget.h"
#include "shell/home_shell_state.h"
#include "stand_in_server.h"
#include "test_env.h"
#include "test_program.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

ServerConfig configAt(int port) {
    ServerConfig config;
    config.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(port));
    config.caCertificates = StandInServer::caCertificates();
    return config;
}

// A connectivity watch that never reports anything.
std::unique_ptr<Connectivity> quietConnectivity() {
    return std::make_unique<Connectivity>();
}

// The real credential store, except that removing fails as a locked or refusing store does: a
// fault the test keyring cannot be made to show on demand.
class StoreThatCannotRemove : public TokenStore {
public:
    // Keeps a reference only: the real store must outlive this one. Reads and writes go through,
    // so a token written here is found again and removal is the single step that fails.
    explicit StoreThatCannotRemove(TokenStore& real) : m_real(real) {}
    QCoro::Task<std::optional<QString>> read(QString name) override {
        return m_real.read(std::move(name));
    }
    QCoro::Task<void> write(QString name, QString value) override {
        return m_real.write(std::move(name), std::move(value));
    }
    QCoro::Task<void> remove(QString) override {
        // The co_return after the throw makes this function a coroutine. The error is therefore
        // held in the task and raised where the caller awaits it, as with a real asynchronous
        // store, and not at the call itself.
        throw TokenStoreError("The credential store refused to remove the entry.");
        co_return;
    }

private:
    TokenStore& m_real;
};

// The shell's services around a server at `port`, and a shell state given them; `tokens` replaces
// the test's own credential store.
struct Services {
    // With no store given, the client uses the one in env. The initialisers rely on the member
    // order below: env and folder come first, then api and database, and sync last because it
    // takes both.
    explicit Services(int port, TokenStore* tokens = nullptr)
        : api(tokens ? *tokens : env.tokens, env.preferences, configAt(port)),
          database(folder.path()), sync(api, database, quietConnectivity) {}
    // The engine's run must not outlive the database it writes to.
    ~Services() {
        (void)QTest::qWaitFor([this] { return !sync.isRunning(); }, 10000);
    }

    // Hands the state its services before start(), which begins the first synchronisation at once
    // and so needs them in place.
    void startShell() {
        state.setApi(&api);
        state.setDatabase(&database);
        state.setSync(&sync);
        state.setPreferences(&env.preferences);
        state.setUrlOpener([this](const QUrl& url) {
            // Records the address and reports failure. No browser opens during a test, and the
            // shell's failure message can be checked.
            opened << url;
            return false;
        });
        state.start();
    }

    // Members are destroyed from the bottom up: the state goes before the services it points to,
    // and the database before the folder that holds its files.
    TestEnv env;
    QTemporaryDir folder;
    ApiClient api;
    LocalDatabase database;
    SyncService sync;
    HomeShellState state;
    QList<QUrl> opened;
};

} // namespace

class TestHomeShellState : public QObject {
    Q_OBJECT
private slots:
    void syncButtonLooks_data() {
        // Syncing is the one state that disables the button. Offline and failed leave it enabled,
        // so a tap can try again.
        QTest::addColumn<SyncState>("state");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("idle") << SyncState::idle << "Up to date — tap to sync now"
                              << "cloud_done" << true;
        QTest::newRow("syncing") << SyncState::syncing << "Syncing changes…"
                                 << "sync" << false;
        QTest::newRow("offline") << SyncState::offline << "Offline — changes are saved locally"
                                 << "cloud_off" << true;
        QTest::newRow("failed") << SyncState::failed << "Sync failed — tap to retry"
                                << "sync_problem" << true;
    }

    void syncButtonLooks() {
        QFETCH(SyncState, state);
        QFETCH(QString, tooltip);
        QFETCH(QString, icon);
        QFETCH(bool, enabled);
        // A bare shell is enough here: showSyncState() sets the look directly, without a
        // synchronisation service.
        HomeShellState shell;
        shell.showSyncState(state);
        QCOMPARE(shell.syncTooltip(), tooltip);
        QCOMPARE(shell.syncIcon(), icon);
        QCOMPARE(shell.syncEnabled(), enabled);
    }

    // The first synchronisation's "syncing" went out before the button listened: it shows idle
    // until that synchronisation ends. A tap that ends offline again names the new error.
    void statusButtonAndFailedTap() {
        // Nothing listens on this port, so each synchronisation ends offline.
        Services services(closedPort());
        QList<SyncState> shown;
        // Records the state at every change signal. The order and number of changes are compared
        // below, which the current state alone would not show.
        connect(&services.state, &HomeShellState::syncStateChanged, this,
                [&] { shown << services.state.syncState(); });
        services.startShell();
        QVERIFY(services.sync.isRunning());
        QCOMPARE(services.state.syncState(), SyncState::idle);
        QCOMPARE(services.state.syncTooltip(), QStringLiteral("Up to date — tap to sync now"));
        QTRY_COMPARE(services.state.syncState(), SyncState::offline);
        // Exactly one change: had the button heard the first "syncing", the list would begin with
        // it.
        QCOMPARE(shown, QList<SyncState>{SyncState::offline});
        // The start-up failure stays silent. A message appears only after the user's own tap,
        // checked further down.
        QVERIFY(!SnackBar::instance()->shown());

        runTask(services.state.syncNowAsync());
        // The tap adds two changes to the one already there: syncing, then offline again.
        QTRY_COMPARE(shown.size(), 3);
        QCOMPARE(shown,
                 (QList<SyncState>{SyncState::offline, SyncState::syncing, SyncState::offline}));
        QVERIFY(services.sync.lastError());
        QVERIFY(SnackBar::instance()->shown());
        QCOMPARE(SnackBar::instance()->text(),
                 QStringLiteral("Could not sync: ") + *services.sync.lastError());
        // The snack bar is one instance shared by the tests of this program; a message left
        // standing would show up in the next test's checks.
        SnackBar::instance()->dismiss();
    }

    void signOutRemovesTokenThenLeaves() {
        Services services(closedPort());
        // An expiry ten minutes ahead keeps the token valid for the length of the test.
        runTask(services.env.tokens.write(
            QStringLiteral("access_token"),
            makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + 600)));
        // Serves twice: it keeps the tour away now, and after signing out it shows that the flag
        // survived.
        services.env.preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
        // Attached before the shell starts, so no session event can be missed.
        QSignalSpy sessionEvents(&services.api, &ApiClient::sessionEvents);
        services.startShell();
        services.state.chooseMenuEntry(QStringLiteral("logout"));
        QTRY_COMPARE(sessionEvents.size(), 1);
        QCOMPARE(sessionEvents.at(0).at(0).value<ApiSessionEvent>(), ApiSessionEvent::signedOut);
        // Read without a retry: the token must already be gone when the signed-out event arrives,
        // so removal has to come before the event.
        QCOMPARE(runTask(services.env.tokens.read(QStringLiteral("access_token"))), std::nullopt);
        QVERIFY(services.env.preferences.flag(QString::fromLatin1(HomeShellState::tourFlag)));
        QVERIFY(!SnackBar::instance()->shown());
    }

    // A store that cannot remove the token does not keep the user signed in: the shell still
    // leaves, and says once that the saved sign-in stays on this computer.
    void signOutLeavesWhenTheStoreCannotRemove() {
        // Separate from the env inside Services. This one owns the real store behind the wrapper
        // and is declared first, so it outlives the wrapper and the client that uses it.
        TestEnv env;
        StoreThatCannotRemove tokens(env.tokens);
        Services services(closedPort(), &tokens);
        runTask(tokens.write(QStringLiteral("access_token"),
                             makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + 600)));
        QSignalSpy sessionEvents(&services.api, &ApiClient::sessionEvents);
        // Counts changes of the snack bar, to tell one message from the same message shown twice.
        // The count is compared before dismiss(), which may be a change as well.
        QSignalSpy messages(SnackBar::instance(), &SnackBar::changed);
        services.startShell();
        services.state.chooseMenuEntry(QStringLiteral("logout"));
        // The event still has to come although removing throws. An error that escaped from the
        // sign-out would leave this wait to time out.
        QTRY_COMPARE(sessionEvents.size(), 1);
        QCOMPARE(sessionEvents.at(0).at(0).value<ApiSessionEvent>(), ApiSessionEvent::signedOut);
        QVERIFY(SnackBar::instance()->shown());
        QCOMPARE(SnackBar::instance()->text(),
                 QString::fromLatin1(HomeShellState::tokenNotRemovedMessage));
        QCOMPARE(messages.size(), 1);
        SnackBar::instance()->dismiss();
    }

    void areasAndMenu() {
        // Titles, menu and shortcuts need no services, so none are set.
        HomeShellState shell;
        QCOMPARE(shell.currentIndex(), 0);
        QStringList titles;
        QStringList labels;
        for (int index = 0; index < 4; ++index) {
            shell.setCurrentIndex(index);
            // The title follows the selected area and differs from its label for the first two:
            // "Ostrel Retail" against "Home", and "New sale" against "Sell".
            titles << shell.title();
            labels << shell.destinations()[index].label;
        }
        QCOMPARE(titles, (QStringList{"Ostrel Retail", "New sale", "Inventory", "Documents"}));
        QCOMPARE(labels, (QStringList{"Home", "Sell", "Inventory", "Documents"}));
        // Index 4 is one past the last area. The selection stays at 3, so a stray index cannot
        // leave the shell without an area.
        shell.setCurrentIndex(4);
        QCOMPARE(shell.currentIndex(), 3);

        QStringList entries;
        // Joins each entry's value and label. The value is what chooseMenuEntry() takes, so
        // renaming one breaks its callers, while the label is what the user reads. The comparison
        // fixes the order too.
        for (const ShellMenuEntry& entry : shell.menuEntries()) {
            entries << entry.value + QLatin1Char('|') + entry.label;
        }
        QCOMPARE(entries,
                 (QStringList{"pending|Waiting to sync", "printer|Printer and receipt",
                              "shift|Shift and cash-up", "sales|Sales",
                              "shortcuts|Keyboard shortcuts", "tour|Take app tour",
                              "privacy|Privacy policy", "delete_account|Delete account and data",
                              "print_last_receipt|Print last receipt", "open_drawer|Open drawer",
                              "logout|Sign out"}));

        // The shortcuts dialog lists the counter's keys and the areas' by their labels.
        QStringList shortcuts;
        // The Alt keys count from 1 while the areas count from 0: Alt+1 is Home at index 0 and
        // Alt+4 is Documents at index 3.
        for (const KeyboardShortcutEntry& entry : shell.keyboardShortcuts()) {
            shortcuts << entry.keys + QLatin1Char('|') + entry.action;
        }
        QCOMPARE(shortcuts,
                 (QStringList{"F2 / Ctrl+F|Focus the counter's search", "F4|Park the cart",
                              "F6|Parked carts", "F7|Sales: find, print again, return",
                              "F8|Discount on the whole sale", "F9 / Ctrl+Enter|Cash checkout",
                              "F10|Payment: card, mobile money or several tenders", "Alt+1|Home",
                              "Alt+2|Sell", "Alt+3|Inventory", "Alt+4|Documents"}));
        QVERIFY(!shell.shortcutsOpen());
        shell.chooseMenuEntry(QStringLiteral("shortcuts"));
        QVERIFY(shell.shortcutsOpen());
        shell.closeShortcuts();
        QVERIFY(!shell.shortcutsOpen());
    }

    // The legal entries open the site's pages; one that cannot be opened says so.
    void legalEntries() {
        Services services(closedPort());
        services.startShell();
        services.state.chooseMenuEntry(QStringLiteral("privacy"));
        services.state.chooseMenuEntry(QStringLiteral("delete_account"));
        // Both entries are expected to reach the opener, in the order chosen. A failure to open
        // the first must not hold back the second.
        QTRY_COMPARE(services.opened.size(), 2);
        // Only the path is compared, so the test does not depend on the site's host.
        QCOMPARE(services.opened[0].path(), QStringLiteral("/privacy-policy"));
        QCOMPARE(services.opened[1].path(), QStringLiteral("/delete-account"));
        QCOMPARE(SnackBar::instance()->text(), QStringLiteral("Could not open this page."));
        SnackBar::instance()->dismiss();
    }

    // The menu's printer entries reach the shell's till with its settings and database: "Open
    // drawer" journals the signed-in user named by the session's token and pulses the drawer.
    void printerEntries() {
        // Declared before Services, so the printer is still there while the shell and its till are
        // torn down.
        FakeReceiptPrinter printer;
        QSignalSpy jobs(&printer, &FakeReceiptPrinter::jobReceived);
        Services services(closedPort());
        // The payload part of a JSON Web Token: base64url without padding. The name in it is what
        // the journal is expected to record, and the expiry lies far ahead so that the session
        // counts as current.
        const QByteArray claims =
            QByteArray(R"({"username":"amina","exp":4102444800})")
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        // The three parts are joined by dots. The token must be stored before the shell starts,
        // since the shell is to find a signed-in user.
        runTask(services.env.tokens.write(QString::fromLatin1(ApiClient::tokenName),
                                          QStringLiteral("e30.") + QString::fromLatin1(claims) +
                                              QStringLiteral(".c2ln")));
        services.startShell();
        // These are the shell's own settings object, so changing them here reaches its till
        // without another call.
        ReceiptSettings* settings = services.state.receiptSettings();
        settings->setConnectionKind(ReceiptSettings::ConnectionKind::Network);
        // The port is the one the fake printer listens on; the address is used because the
        // connection kind is Network.
        settings->setAddress(QStringLiteral("127.0.0.1:%1").arg(printer.port()));

        // Nothing has been printed yet, so this entry answers with a message at once, checked
        // without a retry.
        services.state.chooseMenuEntry(QStringLiteral("print_last_receipt"));
        QCOMPARE(SnackBar::instance()->text(),
                 QString::fromLatin1(TillPrinter::noLastReceiptMessage));
        services.state.chooseMenuEntry(QStringLiteral("open_drawer"));
        // One job in all: the entry before it must have sent nothing to the printer.
        QTRY_COMPARE(jobs.count(), 1);
        EscPosPaper paper;
        // Turns the received printer bytes into readable lines. The list holds the drawer pulse
        // alone, so opening the drawer prints no text and feeds no paper.
        paper.feed(printer.received());
        QCOMPARE(paper.text(),
                 QStringList{QStringLiteral("<drawer pin 2: 100 ms on, 200 ms off>")});
        // Reads the table directly through the database's worker. One row is expected, since only
        // "Open drawer" is journalled and the attempt to print is not.
        DatabaseWorker* worker = runTask(services.database.instance());
        const auto rows = runTask(worker->run([](SqliteConnection& db) {
            return db.query({"SELECT user_name FROM drawer_journal", {}});
        }));
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows.front()["user_name"], "amina");
        SnackBar::instance()->dismiss();
    }

    void tourButtons_data() {
        // The row name is the page number. Two columns mark the exceptions: the first page has no
        // way back, and page 1 alone offers to open the inventory.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("openInventory");
        QTest::addColumn<QString>("main");
        QTest::newRow("0") << 0 << "storefront"
                           << "Welcome to Ostrel Retail" << false << false << "Next";
        QTest::newRow("1") << 1 << "inventory_2"
                           << "Create your inventory" << true << true << "Next";
        QTest::newRow("2") << 2 << "tune"
                           << "Receive and correct stock" << true << false << "Next";
        QTest::newRow("3") << 3 << "point_of_sale"
                           << "Make a sale" << true << false << "Next";
        QTest::newRow("4") << 4 << "description"
                           << "Create business documents" << true << false
                           << "Start using Ostrel Retail";
    }

    void tourButtons() {
        QFETCH(int, page);
        QFETCH(QString, icon);
        QFETCH(QString, title);
        QFETCH(bool, back);
        QFETCH(bool, openInventory);
        QFETCH(QString, main);
        WelcomeTourState tour;
        // Starts on page 0 and advances once for each page, so row "3" takes three steps and row
        // "0" none.
        for (int i = 0; i < page; ++i) {
            tour.advance();
        }
        QCOMPARE(tour.pageIndex(), page);
        QCOMPARE(tour.iconName(), icon);
        QCOMPARE(tour.title(), title);
        QCOMPARE(tour.showBack(), back);
        QCOMPARE(tour.showOpenInventory(), openInventory);
        QCOMPARE(tour.mainLabel(), main);
        // Row "4" matters here: four steps reach the last page and the tour is still open. It
        // takes a fifth to close it.
        QVERIFY(tour.isOpen());
    }

    void tourTexts() {
        WelcomeTourState tour;
        QCOMPARE(tour.text(), QStringLiteral("Use one app to sell, manage stock, create business "
                                             "documents, work offline, and sync when your "
                                             "connection returns."));
        tour.advance();
        tour.back();
        QCOMPARE(tour.pageIndex(), 0);
        // Going back on the first page changes nothing; the index does not fall to -1.
        tour.back();
        QCOMPARE(tour.pageIndex(), 0);
        for (int i = 0; i < 4; ++i) {
            tour.advance();
        }
        QCOMPARE(tour.text(),
                 QStringLiteral("Open Documents to prepare quotations, proformas, "
                                "invoices, delivery notes, credit notes, and receipts."));
        // On the last page the same step closes the tour instead of moving on.
        tour.advance();
        QVERIFY(!tour.isOpen());
    }

    // "Open inventory" selects the Inventory area, closes the tour and remembers it.
    void openInventoryFromTheTour() {
        TestEnv env;
        HomeShellState shell;
        shell.setPreferences(&env.preferences);
        // Started without waiting for its end, because the test has to act on the tour in the
        // meantime. The tour is checked on the next line, so the task must get as far as showing
        // it before the call returns.
        fireAndForget(shell.showTourIfNeeded());
        QVERIFY(shell.tour() && shell.tour()->isOpen());
        // Showing the tour does not mark it as seen; that follows when the user closes it.
        QVERIFY(!env.preferences.flag(QString::fromLatin1(HomeShellState::tourFlag)));
        shell.tour()->advance();
        shell.tour()->openInventory();
        QVERIFY(!shell.tour()->isOpen());
        QCOMPARE(shell.currentIndex(), HomeShellState::inventoryIndex);
        QCOMPARE(shell.title(), QStringLiteral("Inventory"));
        // The flag may be written a little after the tour closes, so this check is retried while
        // the ones above are not.
        QTRY_VERIFY(env.preferences.flag(QString::fromLatin1(HomeShellState::tourFlag)));
    }

    // A tour that vanishes with the shell (the session ended) was not closed by the user.
    void tourGoneWithTheShellIsNotRemembered() {
        TestEnv env;
        // On the heap, so the test decides when the shell goes. The preferences outlive it and can
        // be read afterwards.
        auto* shell = new HomeShellState;
        shell->setPreferences(&env.preferences);
        fireAndForget(shell->showTourIfNeeded());
        QVERIFY(shell->tour());
        delete shell;
        // Time for a late write of the flag to happen; an immediate check would pass even if one
        // were on its way.
        QTest::qWait(50);
        QVERIFY(!env.preferences.flag(QString::fromLatin1(HomeShellState::tourFlag)));
    }

    // Once seen it is not shown again, unless asked for from the menu: then from page 1 again.
    void seenTourOnlyWhenForced() {
        TestEnv env;
        env.preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
        HomeShellState shell;
        shell.setPreferences(&env.preferences);
        // With the flag set there is no tour to wait for, so the task can be run to its end.
        runTask(shell.showTourIfNeeded());
        QCOMPARE(shell.tour(), nullptr);

        shell.chooseMenuEntry(QStringLiteral("tour"));
        QVERIFY(shell.tour() && shell.tour()->isOpen());
        // Moves to page 3 so that a second tour, which would begin at page 0, can be told from the
        // first.
        for (int i = 0; i < 3; ++i) {
            shell.tour()->advance();
        }
        shell.chooseMenuEntry(QStringLiteral("tour")); // already showing: no second tour
        QCOMPARE(shell.tour()->pageIndex(), 3);
        // One step goes from page 3 to the last page, the next closes the tour.
        shell.tour()->advance();
        shell.tour()->advance();
        QVERIFY(!shell.tour()->isOpen());

        shell.chooseMenuEntry(QStringLiteral("tour"));
        QVERIFY(shell.tour()->isOpen());
        QCOMPARE(shell.tour()->pageIndex(), 0);
    }
};

OSTREL_TEST_MAIN(TestHomeShellState)
#include "tst_home_shell_state.moc"
