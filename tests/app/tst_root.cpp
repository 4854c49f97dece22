// The root rendered offscreen: what fills the window for each stored sign-in, and the services
// handed to the screens across a sign-out and a new sign-in.
#include "app/qml_engine_setup.h"
#include "app/tillora_app_state.h"
#include "capture_server.h"
#include "features/auth/login_page_state.h"
#include "features/dashboard/home_shell_state.h"
#include "run_task.h"
#include "stand_in_server.h"
#include "test_env.h"

#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(OstrelPlugin)

namespace {
const QString tokenName = QStringLiteral("access_token");

// One root on screen, as main() shows it.
struct Root {
    Root(TestEnv& env, ServerConfig config)
        : state(env.tokens, env.preferences, std::move(config), env.path(QStringLiteral("db"))) {
        configureQmlEngine(engine);
        engine.setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(&state)}});
        engine.load(QUrl(QStringLiteral("qrc:/Ostrel/app/Main.qml")));
    }
    QObject* window() const { return engine.rootObjects().value(0); }
    // Lets the shell's synchronisation finish before the root goes, as a closing app would.
    ~Root() { runTask(state.sync()->sync()); }
    template <typename T> T* find(const char* name = nullptr) const {
        return window() ? window()->findChild<T*>(name ? QString::fromLatin1(name) : QString())
                        : nullptr;
    }
    TilloraAppState state;
    QQmlApplicationEngine engine;
};
} // namespace

class TestRoot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void noTokenShowsProgressThenSignIn() {
        TestEnv env;
        CaptureServer server;
        ServerConfig config;
        config.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(server.port()));
        Root root(env, config);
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
        ServerConfig config;
        config.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(server.port()));
        Root root(env, config);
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
        ServerConfig config;
        config.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(server.port()));
        config.caCertificates = StandInServer::caCertificates();
        Root root(env, config);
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

        Root root(env, server.config());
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

    // Several requests refused together end the session once.
    void sessionExpiryReturnsToSignInOnce() {
        StandInServer server;
        QVERIFY(server.start());
        TestEnv env;
        runTask(env.tokens.write(tokenName,
                                 makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + 3600)));
        Root root(env, server.config());
        QTRY_VERIFY(root.find<HomeShellState>());
        int switches = 0;
        connect(&root.state, &TilloraAppState::authenticatedChanged, this,
                [&switches] { ++switches; });
        for (int i = 0; i < 3; ++i) {
            fireAndForgetRequest(*root.state.api());
        }
        QTRY_VERIFY(root.find<LoginPageState>());
        QTest::qWait(200);
        QCOMPARE(switches, 1);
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

QTEST_MAIN(TestRoot)
#include "tst_root.moc"
