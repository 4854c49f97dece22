// The shell's update check: the two-minute throttle (with a clock of the test's own), the running
// flag that covers the open dialog, and the dialog's texts, closing and download.
#include "run_task.h"
#include "services/fire_and_forget.h"
#include "shell/home_shell_state.h"
#include "test_env.h"
#include "test_program.h"
#include "update_test_support.h"

#include <QtTest>

namespace {

// Runs the shell's update check against a scripted HTTPS responder on loopback and judges it by
// the requests that arrive, the running flag and the dialog. Most tests that need a shell build
// the Shell fixture, start a check and then move its clock by hand, so no test waits out the real
// two minutes. The dialog tests construct an UpdateDialogState directly with a download function
// of their own and need no server. Responder, client and coroutines share one event loop, so
// whatever a check causes is awaited with runTask, QTRY_* or qWait.
const QByteArray optionalOffer =
    R"({"update_available":true,"version":"1.4.0","build_number":9,)"
    R"("download_url":"/downloads/setup.exe","release_notes":"Faster.","mandatory":false})";

// A shell state whose update check asks the scripted responder, with a settable clock.
struct Shell {
    // The client is built from env and the state gets pointers to api, verifier and launcher.
    // Members are destroyed in reverse order, so state, declared last, goes while all of these
    // still exist. The clock lambda captures `this`, so a Shell has to stay where it was built.
    explicit Shell(CaptureServer& server)
        : api(env.tokens, env.preferences, server.config()), server(server) {
        state.setApi(&api);
        state.setClock([this] { return now; });
        state.setUpdatePlatform({QStringLiteral("1.0.0"), env.dir.path(), &verifier, &launcher});
    }
    // Matches by prefix, so a query string after the path does not matter, and other requests such
    // as the installer download are not counted.
    int checks() const {
        int count = 0;
        for (const CaptureServer::Request& request : server.requests) {
            count += request.path.startsWith("/api/v1/app-updates/latest") ? 1 : 0;
        }
        return count;
    }
    // The seconds count from `start`, not from the previous call, so the clock can also go
    // backwards. The 100 ms wait gives an unwanted request time to reach the server; without it, a
    // comparison that expects no new check would pass too early.
    void returnToForeground(qint64 secondsLater) {
        now = start.addSecs(secondsLater);
        state.onApplicationStateChanged(Qt::ApplicationActive);
        QTest::qWait(100);
    }

    TestEnv env;
    ApiClient api;
    CaptureServer& server;
    FixedVerifier verifier{true};
    RecordingLauncher launcher;
    const QDateTime start = QDateTime::currentDateTime();
    QDateTime now = start;
    HomeShellState state;
};

AppUpdate offer(bool mandatory, const QString& notes = QStringLiteral("Faster.")) {
    return {QStringLiteral("1.4.0"), QStringLiteral("/downloads/setup.exe"), notes, mandatory};
}

QCoro::Task<bool> succeeds(AppUpdate) {
    co_return true;
}

QCoro::Task<bool> fails(AppUpdate) {
    // The co_return below is never reached, but it makes this function a coroutine. The exception
    // is therefore kept in the task and thrown where the task is awaited, not at the call.
    throw ApiError(ApiErrorKind::other, "download failed");
    co_return false;
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    // Counted from the start of each check, failed ones included; other lifecycle states are
    // ignored.
    void asksAtMostOnceInTwoMinutes() {
        CaptureServer server;
        server.status = 503;
        server.body = R"({"detail":"down"})";
        Shell shell(server);
        runTask(shell.state.checkForUpdate());
        QCOMPARE(shell.checks(), 1);
        QVERIFY(!shell.state.updateCheckRunning());

        // Both times lie within 120 seconds of the first check, which failed with 503 and still
        // counts.
        shell.returnToForeground(30);
        shell.returnToForeground(119);
        QCOMPARE(shell.checks(), 1);
        // At 600 seconds the throttle would allow a check, so only the Inactive state can be what
        // holds it off here.
        shell.now = shell.start.addSecs(600);
        shell.state.onApplicationStateChanged(Qt::ApplicationInactive);
        QTest::qWait(100);
        QCOMPARE(shell.checks(), 1);

        // The clock steps back from 600 to 120, the exact limit, at which a check is allowed
        // again. The 200 that follows is only 80 seconds after this second check, so the interval
        // runs from the latest check and not from the first.
        shell.returnToForeground(120);
        QTRY_COMPARE(shell.checks(), 2);
        shell.returnToForeground(200);
        QCOMPARE(shell.checks(), 2);
        QCOMPARE(shell.state.updateDialog(), nullptr);
    }

    // While the dialog is open no second check runs, however long it stays open; after "Remind me
    // later" the next check offers the same update again.
    void openDialogHoldsOffFurtherChecks() {
        CaptureServer server;
        server.body = optionalOffer;
        Shell shell(server);
        // The check does not finish until its dialog closes, so waiting for it with runTask here
        // would never return.
        fireAndForget(shell.state.checkForUpdate());
        QTRY_VERIFY(shell.state.updateDialog());
        UpdateDialogState* first = shell.state.updateDialog();
        QVERIFY(first->isOpen());
        QVERIFY(shell.state.updateCheckRunning());

        // Ten minutes is well past the throttle, so it is the running check that prevents a second
        // request.
        shell.returnToForeground(600);
        QCOMPARE(shell.checks(), 1);
        QCOMPARE(shell.state.updateDialog(), first);

        first->remindLater();
        QVERIFY(!first->isOpen());
        QTRY_VERIFY(!shell.state.updateCheckRunning());
        QVERIFY(shell.launcher.started.isEmpty());

        // This is 700 seconds after the last real check but only 100 after the return at 600, so a
        // return that was held off must not restart the interval.
        shell.returnToForeground(700);
        // A closed dialog can still be the current one, so the wait is for a different address.
        // `first` is only compared here, not dereferenced.
        QTRY_VERIFY(shell.state.updateDialog() && shell.state.updateDialog() != first);
        QVERIFY(shell.state.updateDialog()->isOpen());
        QCOMPARE(shell.state.updateDialog()->readyText(),
                 QStringLiteral("Ostrel Retail 1.4.0 is ready to install."));
        QCOMPARE(shell.checks(), 2);
    }

    void dialogTexts_data() {
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("showsNotes");
        QTest::newRow("optional") << false << "Faster."
                                  << "A new update is available"
                                  << "new_releases" << true;
        // Notes of nothing but white space are hidden, yet releaseNotes() must still return them
        // unchanged.
        QTest::newRow("optional, blank notes") << false << " \n\t "
                                               << "A new update is available"
                                               << "new_releases" << false;
        QTest::newRow("mandatory") << true << "Faster."
                                   << "Update required"
                                   << "system_update" << true;
        QTest::newRow("mandatory, no notes") << true << ""
                                             << "Update required"
                                             << "system_update" << false;
    }

    void dialogTexts() {
        QFETCH(bool, mandatory);
        QFETCH(QString, notes);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(bool, showsNotes);
        UpdateDialogState dialog(offer(mandatory, notes), succeeds);
        QCOMPARE(dialog.title(), title);
        QCOMPARE(dialog.iconName(), icon);
        QCOMPARE(dialog.readyText(), QStringLiteral("Ostrel Retail 1.4.0 is ready to install."));
        QCOMPARE(dialog.showReleaseNotes(), showsNotes);
        QCOMPARE(dialog.releaseNotes(), notes);
    }

    // A mandatory dialog stays open whatever happens; an optional one closes by "Remind me later",
    // by the view's own closing, and after a started download, but not after a failed one.
    void closing_data() {
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("optional, remind later") << false << "remind" << false;
        QTest::newRow("optional, click outside or Escape") << false << "dismissed" << false;
        QTest::newRow("optional, download started") << false << "download" << false;
        QTest::newRow("optional, download failed") << false << "failedDownload" << true;
        QTest::newRow("mandatory, remind later") << true << "remind" << true;
        QTest::newRow("mandatory, click outside or Escape") << true << "dismissed" << true;
        QTest::newRow("mandatory, download started") << true << "download" << true;
    }

    void closing() {
        QFETCH(bool, mandatory);
        QFETCH(QString, action);
        QFETCH(bool, staysOpen);
        // Both download actions take the same branch below and differ only in the function handed
        // over here: `succeeds` returns true, `fails` throws.
        UpdateDialogState dialog(offer(mandatory),
                                 action == QLatin1String("failedDownload") ? fails : succeeds);
        QSignalSpy closed(&dialog, &UpdateDialogState::closed);
        if (action == QLatin1String("remind")) {
            dialog.remindLater();
        } else if (action == QLatin1String("dismissed")) {
            dialog.dismissed();
        } else {
            runTask(dialog.downloadAsync());
        }
        QCOMPARE(dialog.isOpen(), staysOpen);
        // Exactly one signal for a dialog that closes and none for one that stays open, so a
        // repeated signal fails too.
        QCOMPARE(closed.size(), staysOpen ? 0 : 1);
        QVERIFY(!dialog.busy());
    }

    // "Download update" from the shell's dialog goes through the check's service: the installer is
    // fetched through the client and handed to the launcher.
    void downloadFromTheShellDialog() {
        CaptureServer server;
        server.body = optionalOffer;
        Shell shell(server);
        fireAndForget(shell.state.checkForUpdate());
        QTRY_VERIFY(shell.state.updateDialog());
        // The default reply is changed only once the dialog is there. Changed earlier, the check
        // itself could receive the installer bytes instead of the offer.
        server.contentType = "application/octet-stream";
        server.body = "installer bytes";
        runTask(shell.state.updateDialog()->downloadAsync());
        // The file takes its name from the end of the offer's download_url, /downloads/setup.exe,
        // and lands in the directory given to setUpdatePlatform.
        QCOMPARE(shell.launcher.started,
                 QStringList{QDir::toNativeSeparators(shell.env.dir.filePath("setup.exe"))});
        QVERIFY(!shell.state.updateDialog()->isOpen());
        QTRY_VERIFY(!shell.state.updateCheckRunning());
    }

    // The shell going away while its dialog is open ends the check quietly.
    void shellGoneWhileDialogOpen() {
        CaptureServer server;
        server.body = optionalOffer;
        TestEnv env;
        ApiClient api(env.tokens, env.preferences, server.config());
        FixedVerifier verifier(true);
        RecordingLauncher launcher;
        // On the heap, and without the Shell fixture, so that the state can be deleted while the
        // client, verifier and launcher live on.
        auto* state = new HomeShellState;
        state->setApi(&api);
        state->setUpdatePlatform({QStringLiteral("1.0.0"), env.dir.path(), &verifier, &launcher});
        bool finished = false;
        // The pointer and the flag are parameters, not captures: parameters are kept in the
        // coroutine's frame, while captures would vanish with the temporary lambda at the end of
        // this statement. `finished` is a local of the test and outlives the wait.
        [](HomeShellState* shell, bool& done) -> QCoro::Task<void> {
            co_await shell->checkForUpdate();
            done = true;
        }(state, finished);
        QTRY_VERIFY(state->updateDialog());
        delete state;
        // An exception from checkForUpdate would skip `done = true`, so this also shows that the
        // check ended without one.
        QTRY_VERIFY(finished);
    }
};

OSTREL_TEST_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
