// The sign-in screen on the real accessibility bus (AT-SPI): the root against the stand-in server
// on a display, and a client of the bus (atspi_sign_in.py) that signs in through it alone, as a
// screen reader's user would. Run by run_atspi_check.sh, which brings up the display and the bus.
#include "app_root.h"
#include "features/auth/login_page_state.h"
#include "shell/home_shell_state.h"
#include "stand_in_server.h"
#include "test_env.h"

#include <QProcess>
#include <QQuickStyle>
#include <QtTest>

class TestAtspiSignIn : public QObject {
    Q_OBJECT
private slots:
    void signInThroughTheBus() {
        if (qEnvironmentVariable("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != QLatin1String("1"))
            QSKIP("needs the accessibility bus (run through run_atspi_check.sh)");
        StandInServer server;
        QVERIFY(server.start());
        TestEnv env;
        env.preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
        AppRoot root(env, server.config());
        QTRY_VERIFY(root.find<LoginPageState>());
        QVERIFY(QTest::qWaitForWindowExposed(root.window()));
        // Keys typed through the bus go to the window that has the keyboard.
        root.window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(root.window()));

        // The client runs while this event loop answers the bus.
        QProcess client;
        client.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{QStringLiteral(OSTREL_ATSPI_SCRIPT),
                              QString::number(QCoreApplication::applicationPid()),
                              QStringLiteral("admin"), QStringLiteral("admin123")};
        arguments += qEnvironmentVariable("OSTREL_ATSPI_ARGUMENTS").split(' ', Qt::SkipEmptyParts);
        client.start(QStringLiteral("/usr/bin/python3"), arguments);
        QVERIFY(client.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 150000));
        const QString output = QString::fromUtf8(client.readAll());
        qInfo().noquote() << output;
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);
        if (!arguments.contains(QLatin1String("--list-only")))
            QVERIFY(root.find<HomeShellState>());
    }
};

QTEST_MAIN(TestAtspiSignIn)
#include "tst_atspi_sign_in.moc"
