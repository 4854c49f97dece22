// The real token store over the session's secret service.
#include "run_task.h"
#include "services/platform/keychain_token_store.h"
#include "test_program.h"

#include <QUuid>
#include <QtTest>

// Runs KeychainTokenStore through write, read and remove, once where a secret service exists and
// once where none does. The variable OSTREL_EXPECT_NO_SECRET_SERVICE picks the side: one of the
// two tests runs and the other is skipped, so covering both takes two runs in different
// environments.
class TestKeychainTokenStore : public QObject {
    Q_OBJECT
private slots:
    void storesReadsAndRemoves() {
        if (qEnvironmentVariableIsSet("OSTREL_EXPECT_NO_SECRET_SERVICE")) {
            QSKIP("runs with a secret service only");
        }
        // The random part gives each run a name of its own, so an entry left by an earlier run
        // cannot upset the first read, which expects nothing.
        KeychainTokenStore store(QStringLiteral("Ostrel Retail test ") +
                                 QUuid::createUuid().toString());
        const QString name = QStringLiteral("access_token");
        QCOMPARE(runTask(store.read(name)), std::nullopt);
        runTask(store.write(name, QStringLiteral("first")));
        runTask(store.write(name, QStringLiteral("second")));
        QCOMPARE(runTask(store.read(name)), std::optional<QString>(QStringLiteral("second")));
        runTask(store.remove(name));
        QCOMPARE(runTask(store.read(name)), std::nullopt);
        runTask(store.remove(name)); // removing twice is fine
    }

    void failsClearlyWithoutSecretService() {
        if (!qEnvironmentVariableIsSet("OSTREL_EXPECT_NO_SECRET_SERVICE")) {
            QSKIP("runs without a secret service only");
        }
        KeychainTokenStore store(QStringLiteral("Ostrel Retail test"), std::chrono::seconds(5));
        // Takes write, read and remove in turn, since each must fail with the same message. QFAIL
        // returns from the function, so the first operation that works ends the test.
        for (int step = 0; step < 3; ++step) {
            try {
                switch (step) {
                case 0:
                    runTask(store.write(QStringLiteral("access_token"), QStringLiteral("x")));
                    break;
                case 1:
                    runTask(store.read(QStringLiteral("access_token")));
                    break;
                default:
                    runTask(store.remove(QStringLiteral("access_token")));
                    break;
                }
                QFAIL("the store worked without a secret service");
            } catch (const TokenStoreError& error) {
                QVERIFY2(QByteArray(error.what()).contains("secure token store is unavailable"),
                         error.what());
            }
        }
    }
};

OSTREL_TEST_GUILESS_MAIN(TestKeychainTokenStore)
#include "tst_keychain_token_store.moc"
