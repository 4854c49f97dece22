// The step that connects the till to its shop's server, in the root on screen, against the real
// stand-in server: a self-signed certificate confirmed by its fingerprint, then a sign-in; a
// certificate that changed later, refused; a CA-trusted one with nothing to confirm; and a till
// moved with operations still waiting for its old server.
#include "app_root.h"
#include "features/auth/connect_page_state.h"
#include "features/auth/login_page_state.h"
#include "run_task.h"
#include "services/server_choice.h"
#include "shell/home_shell_state.h"
#include "stand_in_server.h"
#include "test_env.h"
#include "test_program.h"

#include <QDir>
#include <QQuickStyle>
#include <QtTest>

namespace {

QString addressOf(const StandInServer& server) {
    return server.config().address();
}

// The CA list of a test build (the development CA) without a compiled-in server.
ServerConfig buildWithoutServer(const StandInServer& server) {
    ServerConfig config = server.config();
    config.baseUrl = QUrl();
    return config;
}

void signIn(AppRoot& root) {
    QTRY_VERIFY(root.find<LoginPageState>());
    LoginPageState* login = root.find<LoginPageState>();
    login->setUsername(QStringLiteral("cashier"));
    login->setPassword(QStringLiteral("cashier123"));
    login->submit();
}

} // namespace

class TestConnectStep : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    // A build without a server starts at the connect step; the owner confirms the fingerprint
    // the server printed and the till signs in there.
    void firstRunConfirmsTheFingerprintThenSignsIn() {
        StandInServer shop;
        QVERIFY(shop.start({QStringLiteral("--self-signed")}));
        TestEnv env;
        AppRoot root(env, buildWithoutServer(shop));
        QTRY_VERIFY(root.find<ConnectPageState>());
        QCOMPARE(root.state.authenticated(), TilloraAppState::ChoosingServer);
        QVERIFY(!root.find<QObject>("cancelButton")->property("visible").toBool());

        ConnectPageState* connect = root.find<ConnectPageState>();
        connect->setAddressText(QStringLiteral("nonsense://"));
        connect->check();
        QCOMPARE(connect->errorText(), QString::fromLatin1(ConnectPageState::addressHint));

        connect->setAddressText(addressOf(shop));
        connect->check();
        QTRY_COMPARE(connect->stage(), ConnectPageState::ConfirmCertificate);
        QCOMPARE(connect->fingerprint(), shop.certificateFingerprint());
        QCOMPARE(root.find<QObject>("fingerprintText")->property("text").toString(),
                 shop.certificateFingerprint());
        QVERIFY(!ServerChoice(env.preferences).storedAddress()); // nothing kept before confirming

        connect->confirmCertificate();
        QTRY_VERIFY(root.find<LoginPageState>());
        QCOMPARE(root.state.serverAddress(), addressOf(shop));
        const ServerChoice choice(env.preferences);
        QCOMPARE(choice.storedAddress(), addressOf(shop));
        QCOMPARE(choice.pinFor(addressOf(shop)), shop.certificateFingerprint());

        signIn(root);
        QTRY_VERIFY(root.find<HomeShellState>());
    }

    // The server's certificate replaced on the same address: the sign-in is refused with the
    // message, and the connect step shows the refusal with the new fingerprint.
    void changedCertificateIsRefused() {
        StandInServer shop;
        QVERIFY(shop.start({QStringLiteral("--self-signed")}));
        const QString address = addressOf(shop);
        const QString confirmed = shop.certificateFingerprint();
        TestEnv env;
        ServerChoice(env.preferences).store(address, confirmed);

        const QString port = QString::number(shop.port());
        QVERIFY(shop.stop());
        QVERIFY(QDir(shop.dataFolder() + QStringLiteral("/tls")).removeRecursively());
        QVERIFY(shop.start({QStringLiteral("--self-signed"), QStringLiteral("--port"), port}));
        QCOMPARE(addressOf(shop), address);
        const QString replaced = shop.certificateFingerprint();
        QVERIFY(replaced != confirmed);

        AppRoot root(env, ServerChoice(env.preferences).configFor(address, shop.config()));
        signIn(root);
        LoginPageState* login = root.find<LoginPageState>();
        QTRY_VERIFY(!login->busy());
        QVERIFY2(login->errorText().contains(QStringLiteral("certificate has changed")),
                 qPrintable(login->errorText()));
        QVERIFY(login->errorText().contains(replaced));
        QCOMPARE(root.state.authenticated(), TilloraAppState::SignedOut);

        login->changeServer();
        QTRY_VERIFY(root.find<ConnectPageState>());
        ConnectPageState* connect = root.find<ConnectPageState>();
        QCOMPARE(connect->addressText(), address);
        connect->check();
        QTRY_COMPARE(connect->stage(), ConnectPageState::CertificateChanged);
        QCOMPARE(connect->fingerprint(), replaced);
        QVERIFY(root.find<QObject>("certificateChanged")->property("visible").toBool());
        QCOMPARE(ServerChoice(env.preferences).pinFor(address), confirmed); // unchanged
    }

    // A certificate the trusted CAs vouch for asks nothing: straight to the sign-in screen.
    void trustedCertificateAsksNothing() {
        StandInServer shop;
        QVERIFY(shop.start());
        TestEnv env;
        AppRoot root(env, buildWithoutServer(shop));
        QTRY_VERIFY(root.find<ConnectPageState>());
        root.find<ConnectPageState>()->setAddressText(addressOf(shop));
        root.find<ConnectPageState>()->check();
        QTRY_VERIFY(root.find<LoginPageState>());
        QCOMPARE(root.state.serverAddress(), addressOf(shop));
        QCOMPARE(ServerChoice(env.preferences).pinFor(addressOf(shop)), std::nullopt);
    }

    // Pointed at another server (here from the command line) with an operation still waiting
    // for the old one: the step says so, the till moves when asked, signs the user out, and the
    // operation stays waiting, never sent to the new server.
    void movedTillKeepsOperationsWaitingForTheirServer() {
        StandInServer oldShop;
        StandInServer newShop;
        QVERIFY(oldShop.start());
        QVERIFY(newShop.start());
        const ServerConfig oldConfig = oldShop.config(); // kept: the address outlives the server
        TestEnv env;
        const QString operationId = QStringLiteral("8a0c5f0e-0d7e-4b55-9f6c-1d2b3c4d5e6f");
        {
            AppRoot root(env, oldConfig);
            signIn(root);
            QTRY_VERIFY(root.find<HomeShellState>());
            QVERIFY(oldShop.stop()); // the old server out of reach: the operation waits
            runTask(root.state.database()->queueOperation(
                operationId, QStringLiteral("inventory.adjust"),
                {{"external_id", operationId.toStdString()}}));
        }
        QVERIFY(runTask(env.tokens.read(tokenName)).has_value());

        AppRoot root(env, oldConfig, addressOf(newShop));
        QTRY_VERIFY(root.find<ConnectPageState>());
        ConnectPageState* connect = root.find<ConnectPageState>();
        QTRY_COMPARE(connect->stage(), ConnectPageState::OperationsWaiting);
        QVERIFY2(connect->waitingNotice().startsWith(
                     QStringLiteral("1 sale or stock change waits for ") + oldConfig.address()),
                 qPrintable(connect->waitingNotice()));

        connect->keepWaitingAndConnect();
        QTRY_VERIFY(root.find<LoginPageState>());
        QCOMPARE(root.state.serverAddress(), addressOf(newShop));
        QCOMPARE(runTask(env.tokens.read(tokenName)), std::nullopt);

        signIn(root);
        QTRY_VERIFY(root.find<HomeShellState>());
        runTask(root.state.sync()->sync());
        QCOMPARE(root.state.sync()->lastError(), std::nullopt);
        QCOMPARE(runTask(root.state.database()->pendingOperationCount()), 1);
        QVERIFY(runTask(root.state.database()->pendingOperations(addressOf(newShop))).empty());
    }
};

OSTREL_TEST_MAIN(TestConnectStep)
#include "tst_connect_step.moc"
