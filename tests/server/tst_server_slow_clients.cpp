// Clients that connect and send nothing, stop after the TLS handshake, or trickle a request a byte
// at a time hold no worker: a normal request is still answered promptly, each of them is cut off
// at its deadline, and one client address cannot hold more than its share of connections.
// Out of descriptors, the server rests its listener rather than spinning on it. Everything runs
// on loopback; attackers come from other 127.0.0.x addresses than the client.

#include "https_api.h"
#include "raw_tls.h"
#include "stand_in_server.h"
#include "test_program.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// User and system CPU time a process has used so far.
double cpuSeconds(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Fields after the command name (which is in parentheses): utime and stime are 14 and 15.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Generous for a loaded two-core machine; before the deadlines the same request took 39-78 s.
constexpr qint64 slowAnswerBoundMs = 5000;

std::string attacker(int index) {
    return "127.0.0." + std::to_string(2 + index % 10); // ten addresses, under the limit each
}

} // namespace

class ServerSlowClientsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(server.start());
        HttpsApi api(server.port());
        token = api.login("cashier", "cashier123");
        QVERIFY(!token.empty());
    }

    void normalRequestsGoOnWhileSlowClientsWait() {
        std::vector<std::unique_ptr<RawConnection>> silent, silentAfterTls;
        for (int i = 0; i < 100; ++i) {
            silent.push_back(std::make_unique<RawConnection>());
            QVERIFY(silent.back()->connect(server.port(), attacker(i)));
        }
        for (int i = 0; i < 100; ++i) {
            silentAfterTls.push_back(std::make_unique<RawConnection>());
            QVERIFY(silentAfterTls.back()->connect(server.port(), attacker(i)));
            QVERIFY(silentAfterTls.back()->handshake());
        }
        // 24 clients send a request line, then one header byte a second until they are cut off.
        QElapsedTimer sinceTricklersCame;
        sinceTricklersCame.start();
        std::vector<std::unique_ptr<RawConnection>> tricklers;
        for (int i = 0; i < 24; ++i) {
            tricklers.push_back(std::make_unique<RawConnection>());
            QVERIFY(tricklers.back()->connect(server.port(), attacker(i)));
            QVERIFY(tricklers.back()->handshake());
            QVERIFY(tricklers.back()->send("GET /api/v1/users/me HTTP/1.1\r\n"));
        }
        std::atomic<int> cutOff{0};
        std::atomic<qint64> lastCutOffMs{0};
        std::thread trickle([&] {
            for (int second = 0; second < 25 && cutOff < 24; ++second) {
                for (auto& connection : tricklers)
                    if (connection && !connection->send("X")) {
                        ++cutOff;
                        lastCutOffMs = sinceTricklersCame.elapsed();
                        connection.reset();
                    }
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        });

        QElapsedTimer timer;
        qint64 slowest = 0;
        for (int i = 0; i < 5; ++i) {
            timer.start();
            HttpsApi api(server.port());
            Reply me = api.get("/api/v1/users/me", token);
            qint64 elapsed = timer.elapsed();
            slowest = std::max(slowest, elapsed);
            qInfo("request %d with 100 silent, 100 silent after TLS and 24 trickling clients "
                  "open: %lld ms",
                  i + 1, elapsed);
            QCOMPARE(me.status, 200);
            QVERIFY2(elapsed < slowAnswerBoundMs, qPrintable(QString::number(elapsed)));
        }

        // Each slow client has one deadline (a few seconds) for the handshake and its request
        // head together; a byte now and then does not extend it.
        timer.start();
        for (auto& connection : silent)
            QVERIFY(connection->closedByServer(20000));
        for (auto& connection : silentAfterTls)
            QVERIFY(connection->closedByServer(20000));
        qInfo("silent clients cut off after %lld ms more", timer.elapsed());
        // A trickler learns it was cut off when a byte can no longer be sent, a second or two
        // after the server closed it. Had each byte moved its deadline, none would be.
        trickle.join();
        qInfo("trickling clients cut off: %d of 24, the last after %lld ms", cutOff.load(),
              lastCutOffMs.load());
        QCOMPARE(cutOff.load(), 24);
        QVERIFY2(lastCutOffMs < 15000, qPrintable(QString::number(lastCutOffMs)));
        QTRY_VERIFY_WITH_TIMEOUT(
            HttpsApi(server.port()).get("/api/v1/users/me", token).status == 200, 10000);
    }

    // One address at its limit (64) gets no more connections; others are not affected.
    void oneAddressHoldsALimitedShare() {
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 100; ++i) {
            held.push_back(std::make_unique<RawConnection>());
            QVERIFY(held.back()->connect(server.port(), "127.0.0.50"));
        }
        // Well inside the head deadline: only the refused ones are closed yet.
        QTest::qWait(500);
        int refused = 0;
        for (auto& connection : held)
            refused += connection->closedByServer(0) ? 1 : 0;
        qInfo("connections from one address refused: %d of 100", refused);
        QCOMPARE(refused, 100 - 64);

        QElapsedTimer timer;
        timer.start();
        HttpsApi api(server.port(), "127.0.0.51");
        QCOMPARE(api.get("/api/v1/users/me", token).status, 200);
        QVERIFY(timer.elapsed() < slowAnswerBoundMs);
    }

    // Out of descriptors, the server neither spins on its listener nor gives up: it rests, and
    // takes the waiting connections once descriptors are free again.
    void outOfDescriptors() {
        const pid_t pid = static_cast<pid_t>(server.processId());
        rlimit original{};
        QCOMPARE(prlimit(pid, RLIMIT_NOFILE, nullptr, &original), 0);
        // Connections of earlier tests may still be closing: wait until the count settles.
        auto openDescriptors = [pid] {
            return QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                .size();
        };
        qsizetype openNow = openDescriptors();
        for (int round = 0; round < 20; ++round) {
            QTest::qWait(250);
            const qsizetype settled = openDescriptors();
            if (settled == openNow)
                break;
            openNow = settled;
        }
        rlimit tight = original;
        tight.rlim_cur = static_cast<rlim_t>(openNow + 4);
        QCOMPARE(prlimit(pid, RLIMIT_NOFILE, &tight, nullptr), 0);
        std::vector<std::unique_ptr<RawConnection>> waiting;
        for (int i = 0; i < 12; ++i) {
            waiting.push_back(std::make_unique<RawConnection>());
            QVERIFY(waiting.back()->connect(server.port(), "127.0.0.60"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(server.log().contains("cannot accept connections"), 2000);
        const double before = cpuSeconds(pid);
        QTest::qWait(2000); // well inside the head deadline: nothing is closed meanwhile
        const double used = cpuSeconds(pid) - before;
        qInfo("server CPU time over 2 s while out of descriptors: %.3f s", used);
        QVERIFY2(used < 0.2, qPrintable(QString::number(used)));

        QCOMPARE(prlimit(pid, RLIMIT_NOFILE, &original, nullptr), 0);
        waiting.clear();
        QTRY_VERIFY_WITH_TIMEOUT(
            HttpsApi(server.port()).get("/api/v1/users/me", token).status == 200, 10000);
    }

    void cleanupTestCase() { QVERIFY(server.stop()); }

private:
    StandInServer server;
    std::string token;
};

OSTREL_TEST_GUILESS_MAIN(ServerSlowClientsTest)
#include "tst_server_slow_clients.moc"
