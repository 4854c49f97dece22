// The root rendered offscreen: what fills the window for each stored sign-in, the services handed
// to the screens across a sign-out and a new sign-in, the end of a session, the root going while
// a synchronisation runs, and the smallest window it allows.
#include "app_root.h"
#include "capture_server.h"
#include "features/auth/login_page_state.h"
#include "run_task.h"
#include "shell/home_shell_state.h"
#include "stand_in_server.h"
#include "test_env.h"
#include "test_program.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

class TestRoot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void noTokenShowsProgressThenSignIn() {
        TestEnv env;
        CaptureServer server;
        AppRoot root(env, server.config());
        QVERIFY(root.window());
        QCOMPARE(root.state.authenticated(), TilloraAppState::Undecided);
        QVERIFY(root.find<QObject>("progressScreen"));
        QTRY_VERIFY(root.find<LoginPageState>());
        QCOMPARE(root.state.authenticated(), TilloraAppState::SignedOut);
        QVERIFY(!root.find<QObject>("progressScreen"));
        QVERIFY(server.requests.isEmpty());
    }

    void expiredTokenIsRemovedAndSignInShown() {
        TestEnv env;
        runTask(env.tokens.write(tokenName,
                                 makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() - 5)));
        CaptureServer server;
        AppRoot root(env, server.config());
        QTRY_VERIFY(root.find<LoginPageState>());
        QCOMPARE(runTask(env.tokens.read(tokenName)), std::nullopt);
        QVERIFY(server.requests.isEmpty());
    }

    // A valid token opens the shell without asking the server anything before it.
    void validTokenOpensShellWithoutAServerCall() {
        TestEnv env;
        runTask(env.tokens.write(tokenName,
                                 makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + 600)));
        CaptureServer server;
        server.body = R"({"events":[],"next_cursor":0,"has_more":false})";
        AppRoot root(env, server.config());
        qsizetype requestsBeforeShell = -1;
        connect(&root.state, &TilloraAppState::authenticatedChanged, this,
                [&] { requestsBeforeShell = server.requests.size(); });
        QTRY_VERIFY(root.find<HomeShellState>());
        QCOMPARE(root.state.authenticated(), TilloraAppState::SignedIn);
        QCOMPARE(requestsBeforeShell, 0);
        QVERIFY(runTask(env.tokens.read(tokenName)).has_value());
    }

    // Signing out and in again
    // gives the new shell the very same services.
    void servicesOutliveScreens() {
        StandInServer server;
        QVERIFY(server.start());
        TestEnv env;
        ApiClient probe(env.tokens, env.preferences, server.config());
        runTask(probe.login(QStringLiteral("admin"), QStringLiteral("admin123")));

        AppRoot root(env, server.config());
        QTRY_VERIFY(root.find<HomeShellState>());
        HomeShellState* firstShell = root.find<HomeShellState>();
        QCOMPARE(firstShell->api(), root.state.api());
        QCOMPARE(firstShell->sync(), root.state.sync());
        SyncService* firstSync = firstShell->sync();
        LocalDatabase* firstDatabase = root.state.database();

        QMetaObject::invokeMethod(firstShell, "signOut");
        QTRY_VERIFY(root.find<LoginPageState>());
        QCOMPARE(runTask(env.tokens.read(tokenName)), std::nullopt);

        LoginPageState* login = root.find<LoginPageState>();
        login->setUsername(QStringLiteral("  admin "));
        login->setPassword(QStringLiteral("admin123"));
        login->submit();
        QTRY_VERIFY(root.find<HomeShellState>());
        HomeShellState* secondShell = root.find<HomeShellState>();
        QCOMPARE(secondShell->api(), root.state.api());
        QCOMPARE(secondShell->sync(), firstSync);
        QCOMPARE(root.state.database(), firstDatabase);
    }

    // Several requests refused together end the session once: the client announces the end
    // once (the root would ignore a repeat anyway), and the sign-in screen follows.
    void sessionExpiryReturnsToSignInOnce() {
        StandInServer server;
        QVERIFY(server.start());
        TestEnv env;
        runTask(env.tokens.write(tokenName,
                                 makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + 3600)));
        AppRoot root(env, server.config());
        QTRY_VERIFY(root.find<HomeShellState>());
        int announced = 0;
        connect(
            root.state.api(), &ApiClient::sessionEvents, this, [&announced] { ++announced; },
            Qt::QueuedConnection);
        for (int i = 0; i < 3; ++i) {
            fireAndForgetRequest(*root.state.api());
        }
        QTRY_VERIFY(root.find<LoginPageState>());
        QCOMPARE(root.state.authenticated(), TilloraAppState::SignedOut);
        QTest::qWait(200);
        QCOMPARE(announced, 1);
    }

    // The root's state follows the client's session itself, with no screen to pass anything on:
    // a session the server ends (several 401s at once) returns to sign-in once, and so does a
    // sign-out after the next sign-in.
    void sessionEndsWithoutAnyScreen() {
        TestEnv env;
        runTask(env.tokens.write(tokenName,
                                 makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + 3600)));
        CaptureServer server;
        server.status = 401;
        server.body = R"({"detail":"expired"})";
        TilloraAppState state(env.tokens, env.preferences, server.config(),
                              env.path(QStringLiteral("db")));
        state.checkAuthentication();
        QTRY_COMPARE(state.authenticated(), TilloraAppState::SignedIn);
        QSignalSpy changes(&state, &TilloraAppState::authenticatedChanged);
        for (int i = 0; i < 3; ++i) {
            fireAndForgetRequest(*state.api());
        }
        QTRY_COMPARE(state.authenticated(), TilloraAppState::SignedOut);
        QTest::qWait(200);
        QCOMPARE(changes.size(), 1);

        state.onLoggedIn();
        runTask(state.api()->logout());
        QTRY_COMPARE(state.authenticated(), TilloraAppState::SignedOut);
        QCOMPARE(changes.size(), 3);
    }

    // The root goes (the window is closed) while the shell's synchronisation waits for the
    // server: the engine stops at its next step and writes nothing more.
    void rootGoesWhileASyncRuns() {
        TestEnv env;
        runTask(env.tokens.write(tokenName,
                                 makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + 3600)));
        CaptureServer server;
        CaptureServer::Reply page;
        page.body = R"({"events":[],"next_cursor":42,"has_more":false})";
        page.delay = std::chrono::milliseconds(500);
        server.script("/sync/pull", page);
        auto root = std::make_unique<AppRoot>(env, server.config());
        QTRY_COMPARE(server.requestsTo("/sync/pull").size(), 1);
        QVERIFY(root->state.sync()->isRunning());
        root.reset();
        QTest::qWait(1000); // past the reply; a crash here is a failure too

        LocalDatabase database(env.path(QStringLiteral("db")));
        QCOMPARE(runTask(database.setting(QString::fromLatin1(LocalDatabase::syncCursorKey))),
                 std::nullopt);
    }

    // At the smallest size the root allows, the Sell area's bar keeps every control inside the
    // window, none over another: it wraps instead of cutting "Cash checkout" off.
    void smallestWindowKeepsTheSellBarInReach() {
        TestEnv env;
        runTask(env.tokens.write(tokenName,
                                 makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + 600)));
        CaptureServer server;
        server.body = R"({"events":[],"next_cursor":0,"has_more":false})";
        AppRoot root(env, server.config());
        QTRY_VERIFY(root.find<HomeShellState>());
        QQuickWindow* window = root.window();
        const QSize smallest = window->minimumSize();
        QVERIFY(smallest.width() > 0 && smallest.width() < 415);
        QVERIFY(smallest.height() > 0);
        window->resize(smallest);
        root.find<HomeShellState>()->setCurrentIndex(1);
        auto* sell = root.find<QQuickItem>("sellArea");
        QTRY_VERIFY(sell && sell->isVisible());
        QTRY_COMPARE(sell->width(), double(smallest.width()));

        const QRectF inside(0, 0, smallest.width(), smallest.height());
        QList<QRectF> placed;
        for (const char* name : {"totalText", "cashReceivedField", "paymentButton",
                                 "sellMoreButton", "cartButton", "checkoutButton"}) {
            auto* control = sell->findChild<QQuickItem*>(QString::fromLatin1(name));
            QVERIFY2(control && control->isVisible(), name);
            const QRectF rect = control->mapRectToScene(control->boundingRect());
            QVERIFY2(inside.contains(rect), name);
            for (const QRectF& other : placed) {
                QVERIFY2(!rect.intersects(other), name);
            }
            placed << rect;
        }
    }

private:
    static void fireAndForgetRequest(ApiClient& api) {
        [](ApiClient& client) -> QCoro::Task<void> {
            try {
                co_await client.client().get(QStringLiteral("/users/me"));
            } catch (...) {
            }
        }(api);
    }
};

OSTREL_TEST_MAIN(TestRoot)
#include "tst_root.moc"
