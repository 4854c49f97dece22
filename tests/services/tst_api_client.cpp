// ApiClient against the real stand-in server over HTTPS, and against a scripted responder for what
// the stand-in server never does (silence, odd content types, a second host).
#include "capture_server.h"
#include "run_task.h"
#include "services/api_client.h"
#include "stand_in_server.h"
#include "test_env.h"
#include "test_program.h"

#include <QSignalSpy>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {
// Checks ApiClient's sign-in, token header, session events and reply decoding from outside. Tests
// put a token into a local TestEnv's store or sign in, drive the client's coroutines to their end
// with runTask, and then look at the requests a CaptureServer recorded, the token left in the
// store or the count in SessionEventCounter. Tests that need real accounts share m_server, which
// initTestCase starts first. A counter has to exist before the calls it watches, since events
// raised earlier are not counted.
std::optional<QString> storedToken(TestEnv& env) {
    return runTask(env.tokens.read(tokenName));
}

// Counts session events the way the root hears them: queued, after the raising step.
struct SessionEventCounter {
    // The lambda holds `this`, so the connection is tied to the context member and goes when the
    // counter goes. Being queued, it adds to count only when the event loop runs, so count must be
    // read through settled().
    explicit SessionEventCounter(ApiClient& api) {
        QObject::connect(
            &api, &ApiClient::sessionEvents, &context, [this](ApiSessionEvent) { ++count; },
            Qt::QueuedConnection);
    }
    // Delivers what is already queued, then waits 20 ms more for events posted late. The count
    // runs on and is not reset, so a test with two announcements sees 1 and later 2.
    int settled() {
        QCoreApplication::processEvents();
        QTest::qWait(20);
        return count;
    }
    QObject context;
    int count = 0;
};
} // namespace

class TestApiClient : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    void signsInAndSendsTheTokenToTheServerOnly();
    void headerFollowsTheStoredToken();
    void failedSignInLeavesTokenAndFlag_data();
    void failedSignInLeavesTokenAndFlag();
    void concurrent401sRaiseOneEventUntilTheNextSignIn();
    void a401ToTheSignInItselfEndsTheSession();
    void a401FromAnotherHostFailsThatRequestOnly();
    void redirectedDownloadCarriesNoToken();
    void tokenMovesFromPreferencesOnce();
    void failureKinds();
    void decodesByContentType_data();
    void decodesByContentType();
    void isAuthenticated_data();
    void isAuthenticated();

private:
    StandInServer m_server;
};

void TestApiClient::signsInAndSendsTheTokenToTheServerOnly() {
    TestEnv env;
    ApiClient api(env.tokens, env.preferences, m_server.config());
    runTask(api.login(QStringLiteral("admin"), QStringLiteral("admin123")));
    QVERIFY(storedToken(env).has_value());
    QVERIFY(runTask(api.isAuthenticated()));

    const HttpResponse me = runTask(api.client().get(QStringLiteral("/users/me")));
    QCOMPARE(me.status, 200);
    QVERIFY(me.data.at("full_name").is_string());

    // A download from another host (here: another port) must not carry the token.
    CaptureServer elsewhere;
    elsewhere.contentType = "application/octet-stream";
    elsewhere.body = "installer bytes";
    const QString file = env.path(QStringLiteral("download.bin"));
    runTask(api.client().download(
        QStringLiteral("https://127.0.0.1:%1/files/app.exe").arg(elsewhere.port()), file));
    QCOMPARE(elsewhere.requests.size(), 1);
    QVERIFY(!elsewhere.requests[0].headers.contains("authorization"));
    QFile downloaded(file);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), QByteArray("installer bytes"));
}

// The token is written to the store after the client was built, and logout takes it away between
// two requests. The header must therefore follow the store at each request, not a copy made at
// construction.
void TestApiClient::headerFollowsTheStoredToken() {
    TestEnv env;
    CaptureServer server;
    ApiClient api(env.tokens, env.preferences, server.config());
    runTask(env.tokens.write(tokenName, QStringLiteral("t.o.k")));
    runTask(api.client().post(QStringLiteral("/auth/login"), Json{{"a", 1}}));
    runTask(api.logout());
    runTask(api.client().get(QStringLiteral("/users/me"), QUrlQuery(QStringLiteral("x=1"))));

    // Two requests were recorded, so logout itself sent none to the server. The paths show how an
    // address is built: /users/me with x=1 arrives as /api/v1/users/me?x=1.
    QCOMPARE(server.requests.size(), 2);
    QCOMPARE(server.requests[0].path, QByteArray("/api/v1/auth/login"));
    QCOMPARE(server.requests[0].headers.value("authorization"), QByteArray("Bearer t.o.k"));
    QCOMPARE(server.requests[0].headers.value("content-type"), QByteArray("application/json"));
    QCOMPARE(server.requests[0].body, QByteArray(R"({"a":1})"));
    QCOMPARE(server.requests[1].path, QByteArray("/api/v1/users/me?x=1"));
    QVERIFY(!server.requests[1].headers.contains("authorization"));
}

// None of these rows answers 401: they cover a server that is not there, a 200 without a usable
// access_token, and other error statuses. A 401 has the opposite outcome, tested in
// a401ToTheSignInItselfEndsTheSession.
void TestApiClient::failedSignInLeavesTokenAndFlag_data() {
    QTest::addColumn<int>("replyStatus"); // 0: nothing listens
    QTest::addColumn<QByteArray>("replyBody");
    QTest::newRow("refused") << 0 << QByteArray();
    QTest::newRow("no access_token") << 200 << QByteArray(R"({"token":"x"})");
    QTest::newRow("access_token not a text") << 200 << QByteArray(R"({"access_token":5})");
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"down"})");
    QTest::newRow("bad request") << 400 << QByteArray(R"({"error":"bad"})");
}

void TestApiClient::failedSignInLeavesTokenAndFlag() {
    QFETCH(int, replyStatus);
    QFETCH(QByteArray, replyBody);
    TestEnv env;
    CaptureServer server;
    server.status = replyStatus;
    server.body = replyBody;
    ServerConfig config = server.config();
    if (replyStatus == 0) {
        // Only this copy of the configuration is pointed at the closed port; the CaptureServer
        // keeps running but gets no request, so its status of 0 never goes out.
        config.baseUrl.setPort(closedPort());
    }
    ApiClient api(env.tokens, env.preferences, config);
    SessionEventCounter events(api);
    runTask(env.tokens.write(tokenName, QStringLiteral("kept.token.here")));

    QVERIFY_THROWS_EXCEPTION(std::exception,
                             runTask(api.login(QStringLiteral("u"), QStringLiteral("p"))));
    QCOMPARE(storedToken(env), std::optional<QString>(QStringLiteral("kept.token.here")));
    QCOMPARE(events.settled(), 0);
}

void TestApiClient::concurrent401sRaiseOneEventUntilTheNextSignIn() {
    TestEnv env;
    ApiClient api(env.tokens, env.preferences, m_server.config());
    SessionEventCounter events(api);
    runTask(env.tokens.write(tokenName,
                             makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + 3600)));

    auto three = [&]() -> QCoro::Task<int> {
        // The lambda has a name because a coroutine lambda reads its captures from the closure
        // object, which must outlive the task; a temporary would be gone at the first suspension.
        auto request = [&]() -> QCoro::Task<int> {
            try {
                co_await api.client().get(QStringLiteral("/users/me"));
            } catch (const ApiError& error) {
                // A failure without a reply counts as 0 and a success as 200, so the sum shows a
                // request that went differently: two 401s and one success give 1002, not 1203.
                co_return error.status().value_or(0);
            }
            co_return 200;
        };
        // QCoro tasks start at the call and run to their first suspension, so all three are under
        // way before the first co_await. Awaiting each call directly would send them one after
        // another.
        auto a = request();
        auto b = request();
        auto c = request();
        co_return (co_await a) + (co_await b) + (co_await c);
    };
    QCOMPARE(runTask(three()), 3 * 401);
    QVERIFY(!storedToken(env).has_value());
    QCOMPARE(events.settled(), 1);

    // Still one until somebody signs in again; then the next 401 is announced again.
    runTask(env.tokens.write(tokenName, QStringLiteral("forged.token.x")));
    // The token was put back without login, so writing to the store does not count as a sign-in
    // and the count stays at 1.
    QCOMPARE(runTask(three()), 3 * 401);
    QCOMPARE(events.settled(), 1);
    // A real sign-in makes the client ready to announce again. Its good token is then overwritten
    // with a forged one, so that the following requests get 401 and the count goes from 1 to 2.
    runTask(api.login(QStringLiteral("cashier"), QStringLiteral("cashier123")));
    runTask(env.tokens.write(tokenName, QStringLiteral("forged.token.y")));
    QCOMPARE(runTask(three()), 3 * 401);
    QCOMPARE(events.settled(), 2);
}

// The contrast to failedSignInLeavesTokenAndFlag: here the reply to login is a 401, so the earlier
// token is removed and one event raised, even though it was the password that was wrong.
void TestApiClient::a401ToTheSignInItselfEndsTheSession() {
    TestEnv env;
    ApiClient api(env.tokens, env.preferences, m_server.config());
    SessionEventCounter events(api);
    runTask(env.tokens.write(tokenName, QStringLiteral("old.token.z")));
    try {
        runTask(api.login(QStringLiteral("admin"), QStringLiteral("wrong password")));
        QFAIL("a wrong password signed in");
    } catch (const ApiError& error) {
        QCOMPARE(error.status(), std::optional<int>(401));
        QCOMPARE(error.kind(), ApiErrorKind::other);
    }
    QVERIFY(!storedToken(env).has_value());
    QCOMPARE(events.settled(), 1);
}

// The status is the same as in the tests above, but it comes from a host that is not the
// configured server, so it must not touch the session.
void TestApiClient::a401FromAnotherHostFailsThatRequestOnly() {
    TestEnv env;
    ApiClient api(env.tokens, env.preferences, m_server.config());
    SessionEventCounter events(api);
    const QString token = makeTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + 3600);
    runTask(env.tokens.write(tokenName, token));

    CaptureServer mirror;
    mirror.status = 401;
    mirror.body = R"({"error":"sign in to the mirror"})";
    try {
        runTask(api.client().download(mirror.url(QStringLiteral("/setup.exe")).toString(),
                                      env.path(QStringLiteral("setup.exe"))));
        QFAIL("the download did not fail");
    } catch (const ApiError& error) {
        QCOMPARE(error.status(), std::optional<int>(401));
    }
    QCOMPARE(storedToken(env), std::optional<QString>(token));
    QCOMPARE(events.settled(), 0);
}

// The server sends a download on to a mirror: the token goes to the server only.
void TestApiClient::redirectedDownloadCarriesNoToken() {
    TestEnv env;
    CaptureServer server;
    CaptureServer mirror;
    mirror.contentType = "application/octet-stream";
    mirror.body = "installer bytes";
    CaptureServer::Reply moved;
    moved.status = 302;
    moved.headers = {{"Location", mirror.url(QStringLiteral("/files/setup.exe")).toEncoded()}};
    server.script("/downloads/setup.exe", moved);
    ApiClient api(env.tokens, env.preferences, server.config());
    runTask(env.tokens.write(tokenName, QStringLiteral("t.o.k")));

    const QString file = env.path(QStringLiteral("setup.exe"));
    runTask(api.client().download(QStringLiteral("/downloads/setup.exe"), file));
    // The first leg goes to the configured server and carries the token; the second is a new
    // request to the mirror without it. One request on each side shows that both legs took place.
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests[0].headers.value("authorization"), QByteArray("Bearer t.o.k"));
    QCOMPARE(mirror.requests.size(), 1);
    QVERIFY(!mirror.requests[0].headers.contains("authorization"));
    QFile downloaded(file);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), QByteArray("installer bytes"));
}

void TestApiClient::tokenMovesFromPreferencesOnce() {
    TestEnv env;
    CaptureServer server;
    ApiClient api(env.tokens, env.preferences, server.config());
    // Set after the client was built, so the move has to happen when a request looks for the
    // token, not in the constructor.
    env.preferences.setText(tokenName, QStringLiteral("legacy.token.v"));

    runTask(api.client().get(QStringLiteral("/users/me")));
    QCOMPARE(server.requests[0].headers.value("authorization"),
             QByteArray("Bearer legacy.token.v"));
    QCOMPARE(storedToken(env), std::optional<QString>(QStringLiteral("legacy.token.v")));
    // With the old entry gone there is nothing to move a second time. A copy left here could bring
    // a token back after logout had cleared the store.
    QVERIFY(!env.preferences.text(tokenName).has_value());
}

void TestApiClient::failureKinds() {
    TestEnv env;
    ServerConfig refused = m_server.config();
    refused.baseUrl.setPort(closedPort());
    ApiClient refusedApi(env.tokens, env.preferences, refused);
    try {
        runTask(refusedApi.client().get(QStringLiteral("/users/me")));
        QFAIL("no failure");
    } catch (const ApiError& error) {
        QCOMPARE(error.kind(), ApiErrorKind::connectionError);
        QVERIFY(!error.hasResponse());
    }

    CaptureServer silent(true);
    ServerConfig quiet = m_server.config(std::chrono::milliseconds(300));
    quiet.baseUrl.setPort(silent.port());
    ApiClient quietApi(env.tokens, env.preferences, quiet);
    QElapsedTimer clock;
    clock.start();
    try {
        runTask(quietApi.client().get(QStringLiteral("/users/me")));
        QFAIL("no failure");
    } catch (const ApiError& error) {
        QCOMPARE(error.kind(), ApiErrorKind::connectionTimeout);
        // The bound sits below 300 because Qt's timers may fire a little early. It still tells a
        // real wait from an immediate failure.
        QVERIFY(clock.elapsed() >= 250);
    }
}

void TestApiClient::decodesByContentType_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("isJson");
    QTest::addColumn<bool>("fails");
    QTest::newRow("json") << QByteArray("application/json; charset=utf-8")
                          << QByteArray(R"({"a":1})") << true << false;
    QTest::newRow("+json") << QByteArray("application/problem+json") << QByteArray(R"([1])") << true
                           << false;
    QTest::newRow("text stays text")
        << QByteArray("text/plain") << QByteArray(R"({"a":1})") << false << false;
    QTest::newRow("broken json") << QByteArray("application/json") << QByteArray("{") << true
                                 << true;
}

void TestApiClient::decodesByContentType() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, isJson);
    QFETCH(bool, fails);
    TestEnv env;
    CaptureServer server;
    server.contentType = contentType;
    server.body = body;
    ApiClient api(env.tokens, env.preferences, server.config());
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(ApiError, runTask(api.client().get(QStringLiteral("/x"))));
        return;
    }
    const HttpResponse response = runTask(api.client().get(QStringLiteral("/x")));
    QCOMPARE(response.isJson, isJson);
    QCOMPARE(response.data.is_string(), !isJson);
    if (isJson) {
        // dump() writes compact JSON, so this works as long as the bodies of the JSON rows have no
        // spaces; ordered_json also keeps their keys in order.
        QCOMPARE(QByteArray::fromStdString(response.data.dump()), body);
    }
}

// Tokens are built in the test function, from the time taken there: `payload` is the token's
// middle part with EXP replaced by now + `offset` seconds, put in place of TOKEN in `raw` (or
// alone when `raw` is empty); a row without a payload uses `raw` as it is.
void TestApiClient::isAuthenticated_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<bool>("padded");
    QTest::addColumn<bool>("expected");
    const QByteArray exp = R"({"sub":"1","exp":EXP})";
    // The LL endings matter: QTest wants each value to have exactly its column's type, and a plain
    // 0 is an int, not a qint64.
    QTest::newRow("none stored") << QString() << QByteArray() << 0LL << false << false;
    QTest::newRow("two parts") << QStringLiteral("abc.def") << QByteArray() << 0LL << false
                               << false;
    QTest::newRow("four parts") << QStringLiteral("TOKEN.x") << exp << 3600LL << false << false;
    QTest::newRow("exp equals now") << QString() << exp << 0LL << false << false;
    QTest::newRow("exp in the past") << QString() << exp << -60LL << false << false;
    QTest::newRow("far future") << QString() << exp << 10LL * 365 * 86400 << false << true;
    QTest::newRow("padded base64")
        << QString() << QByteArray(R"({"exp":EXP})") << 60LL << true << true;
    QTest::newRow("fraction is cut")
        << QString() << QByteArray(R"({"exp":EXP.9})") << 1LL << false << true;
    // With now at 1000 the claim 1000.9 is cut to 1000, which equals now and is refused. Compared
    // without cutting it would have passed. In the row above, 1001.9 becomes 1001 and is still
    // ahead.
    QTest::newRow("fraction cut to now")
        << QString() << QByteArray(R"({"exp":EXP.9})") << 0LL << false << false;
    QTest::newRow("exp missing") << QString() << QByteArray(R"({"sub":"1"})") << 0LL << false
                                 << false;
    QTest::newRow("exp a text") << QString() << QByteArray(R"({"exp":"EXP"})") << 60LL << false
                                << false;
    // 1e300 does not fit a 64-bit integer, and converting such a double is undefined in C++. The
    // row expects a refusal, not a token that lasts for ever.
    QTest::newRow("exp too large")
        << QString() << QByteArray(R"({"exp":1e300})") << 0LL << false << false;
    QTest::newRow("payload not JSON")
        << QString() << QByteArray("not json") << 0LL << false << false;
    QTest::newRow("payload a list") << QString() << QByteArray("[1,2]") << 0LL << false << false;
    QTest::newRow("payload not base64")
        << QStringLiteral("a.%%%.c") << QByteArray() << 0LL << false << false;
}

void TestApiClient::isAuthenticated() {
    QFETCH(QString, raw);
    QFETCH(QByteArray, payload);
    QFETCH(qint64, offset);
    QFETCH(bool, padded);
    QFETCH(bool, expected);
    // The rows near now hold their claim only when the check runs within the second the token
    // was made in: start early in a second, and go again if the check still ran late.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Goes on only within the first 300 ms of a second, which leaves about 700 ms for making,
        // storing and checking the token.
        while (QDateTime::currentMSecsSinceEpoch() % 1000 > 300) {
            QTest::qWait(20);
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QString token = raw;
        if (!payload.isEmpty()) {
            QByteArray json = payload;
            const QString made =
                makeToken(json.replace("EXP", QByteArray::number(now + offset)), padded);
            token = raw.isEmpty() ? made : QString(raw).replace(QStringLiteral("TOKEN"), made);
        }
        // Built anew for each attempt, because a refused token has been removed from the store by
        // the check.
        TestEnv env;
        ApiClient api(env.tokens, env.preferences, m_server.config());
        if (!token.isEmpty()) {
            runTask(env.tokens.write(tokenName, token));
        }
        const bool authenticated = runTask(api.isAuthenticated());
        // A change of second during the check makes the rows near now meaningless, so the attempt
        // is dropped. The third is compared whatever the clock says, so that the function cannot
        // end without checking anything.
        if (QDateTime::currentSecsSinceEpoch() != now && attempt < 2) {
            continue;
        }
        QCOMPARE(authenticated, expected);
        // A usable token stays; a refused one is removed; with none, nothing changes.
        QCOMPARE(storedToken(env).has_value(), expected);
        return;
    }
}

OSTREL_TEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
