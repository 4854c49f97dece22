// The sign-in screen's state class against the real stand-in server over HTTPS.

#include "capture_server.h"
#include "features/auth/login_page_state.h"
#include "kit/snack_bar.h"
#include "run_task.h"
#include "services/api_client.h"
#include "services/platform/preferences.h"
#include "stand_in_server.h"
#include "test_program.h"
#include "ui_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The rejected sign-in and the refused connection are both compared with this one text, so the
// message does not tell them apart.
const QString failure = QString::fromLatin1(LoginPageState::failureMessage);

} // namespace

// Each test builds its own client and state and drives submit() as the screen would, then lets the
// event loop run until busy() falls. The server, preferences and token store are shared by the
// tests, so what one attempt stores has to be cleared before the next. Where a test holds both as
// locals, the client is declared before the state and so is destroyed after it.
class TestLoginPageState : public QObject {
    Q_OBJECT

    StandInServer server;
    // Declared before `preferences` so that it is destroyed after it: the folder is removed only
    // once the object using a file in it has gone.
    QTemporaryDir dir;
    // Empty until initTestCase() has run; clientFor() dereferences it, so no client can be made
    // earlier.
    std::unique_ptr<Preferences> preferences;
    MemoryTokenStore tokens;

    // The client is handed the shared token store, which is how a test sees what a sign-in stored.
    std::unique_ptr<ApiClient> clientFor(const ServerConfig& config) {
        return std::make_unique<ApiClient>(tokens, *preferences, config);
    }

private slots:
    // Runs once, before the first test. A failed check here makes Qt Test skip the test functions,
    // so they can rely on a running server.
    void initTestCase() {
        QVERIFY(server.start());
        preferences = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
    }
    // Runs before each test function and each data row. Without it the token from a row that signs
    // in would still be there when a later row expects none.
    void init() { tokens.values.clear(); }

    void submit_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("demo account") << "admin"
                                      << "admin123" << true;
        // Signs in because the blanks and the tab are cut off, leaving "admin".
        QTest::newRow("user name trimmed") << "  admin \t"
                                           << "admin123" << true;
        // The mirror case: trimming this password would give the right one and sign in, so the
        // expected failure shows that it is left alone.
        QTest::newRow("password sent as typed") << "admin"
                                                << " admin123 " << false;
        QTest::newRow("wrong password") << "admin"
                                        << "admin124" << false;
        // submit() does no check of its own for empty fields: the attempt becomes busy and fails
        // like a wrong password.
        QTest::newRow("empty fields are sent too") << ""
                                                   << "" << false;
    }
    void submit() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, signsIn);
        auto api = clientFor(server.config());
        LoginPageState state;
        state.setApi(api.get());
        state.setUsername(username);
        state.setPassword(password);
        // Created before submit() so that it also counts a signal sent during the call.
        QSignalSpy loggedIn(&state, &LoginPageState::loggedIn);

        state.submit();
        // No event loop turn lies between the two lines, so the flag has to be set before submit()
        // returns.
        QVERIFY(state.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!state.busy(), 15000);

        QCOMPARE(loggedIn.count(), signsIn ? 1 : 0);
        QCOMPARE(state.errorText(), signsIn ? QString() : failure);
        // A token is stored exactly when the sign-in succeeds; a rejected one leaves none behind.
        QCOMPARE(tokens.values.contains(QStringLiteral("access_token")), signsIn);
        // The typed texts stay as they were.
        QCOMPARE(state.username(), username);
        QCOMPARE(state.password(), password);
    }

    // What goes over the wire: the user name without surrounding blanks, the password untouched.
    void sentCredentials_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sentUsername");
        QTest::newRow("blanks around the user name") << " \tadmin  "
                                                     << "admin123"
                                                     << "admin";
        QTest::newRow("blanks inside are kept") << " shop admin "
                                                << "x"
                                                << "shop admin";
        QTest::newRow("blanks around the password") << "admin"
                                                    << "  pass word \t"
                                                    << "admin";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    // The password has no expected column of its own: the typed text is itself the expected value.
    void sentCredentials() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, sentUsername);
        CaptureServer capture;
        // The attempt ends as a rejected sign-in whatever was sent; only the recorded body matters
        // here.
        capture.status = 401;
        auto api = clientFor(capture.config());
        LoginPageState state;
        state.setApi(api.get());
        state.setUsername(username);
        state.setPassword(password);
        state.submit();
        QTRY_VERIFY_WITH_TIMEOUT(!state.busy(), 10000);
        // Stops the test before requests[0] is read from an empty list.
        QCOMPARE(capture.requests.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(capture.requests[0].body).object();
        QCOMPARE(body.value(QStringLiteral("username")).toString(), sentUsername);
        QCOMPARE(body.value(QStringLiteral("password")).toString(), password);
    }

    // Here no HTTP status comes back at all, yet the outcome must match a rejected sign-in: the
    // same message and no token.
    void connectionRefusedShowsTheMessage() {
        auto api = clientFor(loopbackConfig(closedPort()));
        LoginPageState state;
        state.setApi(api.get());
        state.setUsername(QStringLiteral("admin"));
        state.setPassword(QStringLiteral("admin123"));
        state.submit();
        QTRY_VERIFY_WITH_TIMEOUT(!state.busy(), 10000);
        QCOMPARE(state.errorText(), failure);
        QVERIFY(tokens.values.isEmpty());
    }

    // Each attempt clears the previous message while it runs and sets it again when it fails.
    void secondFailureShowsTheMessageAgain() {
        auto api = clientFor(server.config());
        LoginPageState state;
        state.setApi(api.get());
        state.setUsername(QStringLiteral("admin"));
        state.setPassword(QStringLiteral("nope"));
        state.submit();
        QTRY_VERIFY_WITH_TIMEOUT(!state.busy(), 15000);
        QCOMPARE(state.errorText(), failure);

        // Created after the first failure, so it counts the second attempt alone: message to
        // empty, then empty to message, two changes.
        QSignalSpy errors(&state, &LoginPageState::errorTextChanged);
        state.submit();
        QVERIFY(state.busy());
        QCOMPARE(state.errorText(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!state.busy(), 15000);
        QCOMPARE(state.errorText(), failure);
        QCOMPARE(errors.count(), 2);
    }

    // Enter in the password field calls submit() whatever the busy flag: a second request goes out.
    void submitDuringAnAttemptStartsAnother() {
        CaptureServer capture;
        capture.status = 401;
        auto api = clientFor(capture.config());
        LoginPageState state;
        state.setApi(api.get());
        state.setUsername(QStringLiteral("admin"));
        state.submit();
        QVERIFY(state.busy());
        state.submit();
        QVERIFY(state.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!state.busy(), 10000);
        QCOMPARE(capture.requests.size(), 2);
        for (const auto& request : capture.requests)
            QCOMPARE(request.path, QByteArray("/api/v1/auth/login"));
        QCOMPARE(state.errorText(), failure);
    }

    // The screen goes away while its attempt runs: the attempt still ends in the client (the
    // token is stored), and its late outcome touches nothing of the screen (a crash here is the
    // failure).
    void screenGoneDuringAnAttempt() {
        // The 300 ms delay leaves time to delete the state between the request's arrival and the
        // reply.
        CaptureServer slow;
        slow.delay = std::chrono::milliseconds(300);
        slow.body = R"({"access_token":"late.token.here"})";
        auto api = clientFor(slow.config());
        // On the heap because it has to be deleted in the middle of the test, while the client
        // lives on.
        auto* state = new LoginPageState;
        state->setApi(api.get());
        state->submit();
        QVERIFY(state->busy());
        // Waits until the request has reached the server, so the state is deleted with the attempt
        // truly under way.
        QTRY_COMPARE(slow.requests.size(), 1);
        delete state;
        QTRY_COMPARE(tokens.values.value(QStringLiteral("access_token")),
                     QStringLiteral("late.token.here"));
        // Keeps the event loop turning a little longer, so that work queued for the deleted state
        // would run inside this test.
        QTest::qWait(100);
    }

    void passwordVisibilityTogglesWhileBusy() {
        CaptureServer silent(true);
        // The server does not answer, so the 800 ms timeout is what ends the attempt.
        auto api = clientFor(silent.config(std::chrono::milliseconds(800)));
        LoginPageState state;
        state.setApi(api.get());
        state.setPassword(QStringLiteral(" secret "));
        state.submit();
        QVERIFY(state.busy());
        state.togglePasswordVisible();
        QVERIFY(state.passwordVisible());
        QCOMPARE(state.password(), QStringLiteral(" secret "));
        QTRY_VERIFY_WITH_TIMEOUT(!state.busy(), 10000);
        QVERIFY(state.passwordVisible());
    }

    void legalLinks() {
        auto api = clientFor(server.config());
        LoginPageState state;
        state.setApi(api.get());
        // The legal pages sit directly under the host and port, with no API path in between.
        const QString host = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
        QCOMPARE(state.legalUrl(LegalPage::privacyPolicy).toString(), host + "/privacy-policy");
        QCOMPARE(state.legalUrl(LegalPage::deleteAccount).toString(), host + "/delete-account");

        QList<QUrl> opened;
        bool succeed = true;
        // Stands in for the real opener, so no browser starts. It captures by reference: changing
        // `succeed` later changes what the next call returns.
        state.setUrlOpener([&](const QUrl& url) {
            opened.append(url);
            return succeed;
        });
        // The snack bar is a single shared instance; an earlier message would spoil the check that
        // a successful opening shows none.
        SnackBar::instance()->dismiss();
        state.openPrivacyPolicy();
        QCOMPARE(opened, QList<QUrl>{state.legalUrl(LegalPage::privacyPolicy)});
        QVERIFY(!SnackBar::instance()->shown());

        succeed = false;
        state.openDeleteAccount();
        QCOMPARE(opened.last(), state.legalUrl(LegalPage::deleteAccount));
        QVERIFY(SnackBar::instance()->shown());
        QCOMPARE(SnackBar::instance()->text(), QStringLiteral("Could not open this page."));

        // A screen that has gone shows nothing.
        SnackBar::instance()->dismiss();
        // The opener reports failure, which would show the message if the first argument still
        // pointed to a screen.
        runTask(openLegalLink(nullptr, state.legalUrl(LegalPage::privacyPolicy),
                              [](const QUrl&) { return false; }));
        QVERIFY(!SnackBar::instance()->shown());
    }
};

// The .moc include after it is needed because a Q_OBJECT class defined in a source file must have
// its meta-object code compiled in the same file.
OSTREL_TEST_MAIN(TestLoginPageState)
#include "tst_login_page_state.moc"
