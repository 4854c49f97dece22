// The till's choice of server: the addresses a person may type, the fingerprint text, and the
// pin kept for one address only.
#include "services/certificate_fingerprint.h"
#include "services/server_choice.h"
#include "test_env.h"
#include "test_program.h"

#include <QtTest>

// Typed text is first normalised to one plain https address, from which a ServerConfig is built;
// ServerChoice stores that address along with the pin confirmed for it. The tests follow the same
// path: address rules, then the conversion between digest and fingerprint text, then storing and
// switching servers. Refusals show up as an empty optional or an empty digest, not as an
// exception.
class TestServerChoice : public QObject {
    Q_OBJECT
private slots:
    void typedAddresses_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address"); // "" when refused
        QTest::newRow("host") << "shop.example"
                              << "https://shop.example";
        QTest::newRow("host and port") << "192.168.1.20:8443"
                                       << "https://192.168.1.20:8443";
        // Outer blanks and the closing slash go, and scheme and host become lower case, so
        // different spellings of one server give the same address.
        QTest::newRow("full, upper case, slash") << "  HTTPS://Shop.Example:8443/ "
                                                 << "https://shop.example:8443";
        QTest::newRow("default port dropped") << "https://shop.example:443"
                                              << "https://shop.example";
        // The API path is accepted but cut off, since forAddress() adds it again.
        QTest::newRow("the API path") << "https://shop.example/api/v1/"
                                      << "https://shop.example";
        QTest::newRow("IPv6") << "https://[::1]:8443"
                              << "https://[::1]:8443";
        QTest::newRow("plain http") << "http://shop.example"
                                    << "";
        QTest::newRow("other path") << "https://shop.example/admin"
                                    << "";
        QTest::newRow("user name") << "https://me@shop.example"
                                   << "";
        QTest::newRow("query") << "https://shop.example/?x=1"
                               << "";
        QTest::newRow("empty") << "   "
                               << "";
        QTest::newRow("bad port") << "shop.example:99999"
                                  << "";
    }
    void typedAddresses() {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        // A refusal is nullopt, turned into an empty string here to match the rows with an empty
        // address.
        QCOMPARE(ServerConfig::normalizedAddress(typed).value_or(QString()), address);
        if (!address.isEmpty()) {
            QCOMPARE(ServerConfig::forAddress(address).baseUrl.path(), QStringLiteral("/api/v1"));
            // The round trip must hold: forAddress() appends "/api/v1" and address() gives back
            // the text without it.
            QCOMPARE(ServerConfig::forAddress(address).address(), address);
        }
    }

    void fingerprintText() {
        QByteArray digest;
        // The bytes run from A0 to BF, all different, so a swapped or lost byte would show in the
        // comparison.
        for (int i = 0; i < 32; ++i) {
            digest.append(char(0xA0 + i));
        }
        // The leading :: is needed because this test method has the same name and hides the free
        // function.
        const QString text = ::fingerprintText(digest);
        QVERIFY(text.startsWith(QStringLiteral("A0:A1:A2:")));
        // Each byte takes two hex digits and a colon, except that the last has no colon: 32 * 3 -
        // 1 = 95 characters.
        QCOMPARE(text.size(), 32 * 3 - 1);
        QCOMPARE(fingerprintDigest(text), digest);
        QCOMPARE(fingerprintDigest(text.toLower()), digest);
        QVERIFY(fingerprintDigest(text.left(text.size() - 3)).isEmpty()); // 31 pairs
        // replace() changes the string it is called on, so it works on a copy and leaves text
        // intact.
        QVERIFY(fingerprintDigest(QString(text).replace(0, 2, QStringLiteral("ZZ"))).isEmpty());
        QVERIFY(fingerprintDigest(QString()).isEmpty());
    }

    // The confirmed fingerprint belongs to its address: another address gets none, and going back
    // finds it again.
    void pinBelongsToItsAddress() {
        TestEnv env;
        ServerChoice choice(env.preferences);
        QCOMPARE(choice.storedAddress(), std::nullopt);
        // With nothing stored, the choice falls back to the server set at build time.
        QCOMPARE(choice.current().address(), ServerConfig::fromBuild().address());

        const QString shop = QStringLiteral("https://192.168.1.20:8443");
        const QString fingerprint = ::fingerprintText(QByteArray(32, '\x5A'));
        choice.store(shop, fingerprint);
        QCOMPARE(choice.current().address(), shop);
        QCOMPARE(choice.current().pinnedSha256, QByteArray(32, '\x5A'));

        const QString other = QStringLiteral("https://other.example");
        // Stored without a fingerprint, so this address has no pin, and the one kept for the shop
        // must neither carry over nor be erased.
        choice.store(other);
        QCOMPARE(choice.current().address(), other);
        QVERIFY(choice.current().pinnedSha256.isEmpty());
        // configFor() looks up the shop's pin while the other server is still the current one.
        QVERIFY(choice.configFor(shop).pinnedSha256 == QByteArray(32, '\x5A'));

        // A stored text that is no address is no choice.
        env.preferences.setText(QLatin1String(ServerChoice::addressKey), QStringLiteral("ftp://x"));
        // The preference was written directly, after the choice was constructed, so
        // storedAddress() has to read and check the stored text anew at this call.
        QCOMPARE(choice.storedAddress(), std::nullopt);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestServerChoice)
#include "tst_server_choice.moc"
