// Trusting the shop's server against the real stand-in: its own self-signed certificate is
// shown by fingerprint and accepted only once pinned, exactly that certificate; one trusted
// through the CA list needs no pin.
#include "run_task.h"
#include "services/api_client.h"
#include "services/certificate_fingerprint.h"
#include "services/server_probe.h"
#include "stand_in_server.h"
#include "test_env.h"
#include "test_program.h"

#include <QTcpServer>
#include <QtTest>

namespace {

// The stand-in's address with nothing trusted beyond the system's store, pinned to `pin`.
ServerConfig selfSignedConfig(const StandInServer& server, const QString& pin = {}) {
    ServerConfig config = server.config();
    config.caCertificates.clear();
    config.pinnedSha256 = fingerprintDigest(pin);
    return config;
}

} // namespace

class TestCertificatePinning : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_shop.start({QStringLiteral("--self-signed")}));
        QVERIFY(m_otherShop.start({QStringLiteral("--self-signed")}));
        QVERIFY(!m_shop.certificateFingerprint().isEmpty());
        QVERIFY(m_shop.certificateFingerprint() != m_otherShop.certificateFingerprint());
    }

    // Unpinned, the check reports the certificate by the fingerprint the server printed.
    void probeShowsTheServersFingerprint() {
        const ServerProbeResult result = runTask(probeServer(selfSignedConfig(m_shop)));
        QCOMPARE(result.outcome, ServerProbeResult::Outcome::untrusted);
        QCOMPARE(result.fingerprint, m_shop.certificateFingerprint());
    }

    // The client accepts exactly the pinned certificate: the right one signs in; another
    // server's (a certificate that changed) is refused with the message; none is refused too.
    void onlyThePinnedCertificateIsAccepted_data() {
        QTest::addColumn<bool>("ownPin");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("refusal"); // "" when it signs in
        QTest::newRow("its own certificate") << true << true << QString();
        QTest::newRow("another certificate")
            << false << true << QStringLiteral("certificate has changed since it was confirmed");
        QTest::newRow("no pin") << false << false << QStringLiteral("certificate is not trusted");
    }
    void onlyThePinnedCertificateIsAccepted() {
        QFETCH(bool, ownPin);
        QFETCH(bool, pinned);
        QFETCH(QString, refusal);
        const QString pin = !pinned  ? QString()
                            : ownPin ? m_shop.certificateFingerprint()
                                     : m_otherShop.certificateFingerprint();
        TestEnv env;
        ApiClient api(env.tokens, env.preferences, selfSignedConfig(m_shop, pin));
        try {
            runTask(api.login(QStringLiteral("cashier"), QStringLiteral("cashier123")));
            QVERIFY2(refusal.isEmpty(), "signed in over a certificate it should refuse");
            QVERIFY(runTask(api.isAuthenticated()));
        } catch (const ApiError& error) {
            QVERIFY2(!refusal.isEmpty(), error.what());
            QVERIFY(error.refusesCertificate());
            QVERIFY2(QString::fromUtf8(error.what()).contains(refusal), error.what());
            QVERIFY2(QString::fromUtf8(error.what()).contains(m_shop.certificateFingerprint()),
                     error.what());
        }
    }

    // A certificate vouched for by a trusted CA (here the development CA, in the CA list the
    // app adds to the system store) is reached without a fingerprint; with the CA left out the
    // same server is refused.
    void trustedChainNeedsNoPin() {
        StandInServer caSigned;
        QVERIFY(caSigned.start());
        const ServerProbeResult trusted = runTask(probeServer(caSigned.config()));
        QCOMPARE(trusted.outcome, ServerProbeResult::Outcome::reached);
        QVERIFY(trusted.fingerprint.isEmpty());
        const ServerProbeResult untrusted = runTask(probeServer(selfSignedConfig(caSigned)));
        QCOMPARE(untrusted.outcome, ServerProbeResult::Outcome::untrusted);
    }

    void unreachableServerSaysWhy() {
        ServerConfig config = m_shop.config();
        QTcpServer closed; // a free loopback port, closed again before the check
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        config.baseUrl.setPort(closed.serverPort());
        closed.close();
        const ServerProbeResult result = runTask(probeServer(config));
        QCOMPARE(result.outcome, ServerProbeResult::Outcome::unreachable);
        QVERIFY(!result.message.isEmpty());
    }

private:
    StandInServer m_shop;
    StandInServer m_otherShop;
};

OSTREL_TEST_GUILESS_MAIN(TestCertificatePinning)
#include "tst_certificate_pinning.moc"
