// Failed sign-ins are throttled per client address and per user name (429 with Retry-After),
// correct ones never are, a flood against one name does not lock out its owner where they have
// signed in before, returning users do not queue behind strangers' guesses, and sign-ins waiting
// for a password check do not hold up other requests. Everything runs on loopback; clients come
// from several 127.0.x.y addresses.

#include "https_api.h"
#include "sign_in_flood.h"
#include "stand_in_server.h"
#include "test_program.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <httplib.h>
#include <thread>
#include <vector>

namespace {

// Generous for a loaded two-core machine; with sign-ins holding the workers it was 6-8 s.
constexpr qint64 floodAnswerBoundMs = 5000;

Reply signIn(HttpsApi& api, const std::string& name, const std::string& password) {
    return api.post("/api/v1/auth/login", {{"username", name}, {"password", password}});
}

int retryAfter(const Reply& reply) {
    auto it = reply.headers.find("Retry-After");
    return it == reply.headers.end() ? -1 : std::stoi(it->second);
}

} // namespace

class ServerSignInFloodTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(server.start()); }
    void cleanupTestCase() { QVERIFY(server.stop()); }

    // The app's own tests sign in over and over from one address: nothing is throttled.
    void correctSignInsAreNeverThrottled() {
        HttpsApi api(server.port());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(
                signIn(api, i % 2 ? "admin" : "cashier", i % 2 ? "admin123" : "cashier123").status,
                200);
        // A mistake between them changes nothing either.
        QCOMPARE(signIn(api, "admin", "wrong").status, 401);
        QCOMPARE(signIn(api, "admin", "admin123").status, 200);
    }

    void failuresFromOneAddressAreThrottled() {
        HttpsApi owner(server.port()); // 127.0.0.1 has signed in as admin before
        QCOMPARE(signIn(owner, "admin", "admin123").status, 200);

        // A different name each time, so only the address limit comes into play.
        HttpsApi guesser(server.port(), "127.0.0.2");
        int failures = 0;
        Reply reply;
        for (int i = 0; i < 40; ++i) {
            reply = signIn(guesser, "nobody" + std::to_string(i), "guess");
            if (reply.status != 401)
                break;
            ++failures;
        }
        qInfo("failed sign-ins before the first 429: %d", failures);
        QCOMPARE(reply.status, 429);
        QVERIFY(reply.isJsonError());
        QCOMPARE(failures, 20);
        QVERIFY(retryAfter(reply) >= 1 && retryAfter(reply) <= 60);
        // The address is throttled whatever it tries, even the right password...
        QCOMPARE(signIn(guesser, "admin", "admin123").status, 429);
        QCOMPARE(signIn(guesser, "cashier", "cashier123").status, 429);
        // ...but the owner, where they signed in before, and other clients are not.
        QCOMPARE(signIn(owner, "admin", "admin123").status, 200);
        HttpsApi other(server.port(), "127.0.0.3");
        QCOMPARE(signIn(other, "cashier", "cashier123").status, 200);
    }

    // Guesses at one name from many addresses throttle that name, for a minute at most, except
    // where its owner has signed in before.
    void failuresOnOneNameAreThrottled() {
        HttpsApi owner(server.port());
        QCOMPARE(signIn(owner, "viewer", "viewer123").status, 200);

        int failures = 0;
        Reply reply;
        for (int i = 0; i < 30 && reply.status != 429; ++i) {
            HttpsApi guesser(server.port(), "127.0.0." + std::to_string(10 + i));
            reply = signIn(guesser, "viewer", "guess");
            failures += reply.status == 401 ? 1 : 0;
        }
        qInfo("failed sign-ins on one name before the first 429: %d", failures);
        QCOMPARE(reply.status, 429);
        QVERIFY(retryAfter(reply) >= 1 && retryAfter(reply) <= 60);

        HttpsApi newcomer(server.port(), "127.0.0.100");
        Reply refused = signIn(newcomer, "viewer", "viewer123");
        QCOMPARE(refused.status, 429);
        QVERIFY(retryAfter(refused) >= 1 && retryAfter(refused) <= 60);
        QCOMPARE(signIn(owner, "viewer", "viewer123").status, 200);
        QCOMPARE(signIn(newcomer, "cashier", "cashier123").status, 200);
    }

    // 48 clients sending 3 wrong guesses each fill the sign-in queue without crossing a limit.
    // An address that signed in before, and a name that did (from a new address), still sign in:
    // they do not wait behind the strangers.
    void returningUsersSignInDuringAFlood() {
        HttpsApi owner(server.port());
        QCOMPARE(signIn(owner, "admin", "admin123").status, 200);
        QCOMPARE(signIn(owner, "cashier", "cashier123").status, 200);

        SignInFlood flood(server.port(), "127.0.2.", 48, 3);
        QVERIFY2(flood.waitUntilQueueFull(30000), "the flood never filled the sign-in queue");
        QCOMPARE(signIn(owner, "admin", "admin123").status, 200);
        HttpsApi newTill(server.port(), "127.0.3.1");
        QCOMPARE(signIn(newTill, "cashier", "cashier123").status, 200);
        flood.join();
        qInfo("flood: %d guesses, %d refused as busy", flood.answered(), flood.answered(503));
        QCOMPARE(flood.answered(429), 0);
        QCOMPARE(flood.answered(401) + flood.answered(503), 48 * 3);
    }

    // 60 clients guessing passwords at once (each under another name, so every guess costs a
    // password check until its address is throttled): unrelated requests are still answered
    // promptly.
    void guessingDoesNotStarveOtherRequests() {
        HttpsApi api(server.port());
        std::string token = api.login("cashier", "cashier123");
        QVERIFY(!token.empty());

        std::atomic<bool> flooding{true};
        std::atomic<int> attempts{0};
        std::vector<std::thread> guessers;
        for (int i = 0; i < 60; ++i)
            guessers.emplace_back([&, i] {
                HttpsApi guesser(server.port(), "127.0.1." + std::to_string(1 + i));
                guesser.client().set_read_timeout(2); // the flood ends promptly
                while (flooding) {
                    signIn(guesser, "guesser-" + std::to_string(i), "guess");
                    ++attempts;
                }
            });

        QTest::qWait(1000); // the flood under way
        qint64 slowest = 0;
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer timer;
            timer.start();
            HttpsApi probe(server.port());
            Reply me = probe.get("/api/v1/users/me", token);
            qint64 elapsed = timer.elapsed();
            slowest = std::max(slowest, elapsed);
            QCOMPARE(me.status, 200);
            QTest::qWait(300);
        }
        flooding = false;
        for (std::thread& guesser : guessers)
            guesser.join();
        qInfo("slowest of 10 requests during a flood of %d sign-in attempts: %lld ms",
              attempts.load(), slowest);
        QVERIFY2(slowest < floodAnswerBoundMs, qPrintable(QString::number(slowest)));
    }

private:
    StandInServer server;
};

OSTREL_TEST_GUILESS_MAIN(ServerSignInFloodTest)
#include "tst_server_sign_in_flood.moc"
