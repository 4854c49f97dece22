// AppUpdateService: reading the server's offer, the installer's file name, and the download that
// starts only an installer signed by the trusted publisher (against the real stand-in server).
#include "run_task.h"
#include "test_env.h"
#include "test_program.h"
#include "update_test_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks AppUpdateService from the server's offer to the started installer. check() asks with the
// running build and gives an update, nothing or an ApiError; openDownload() takes that update,
// derives a file name from its address, downloads into the given folder, and starts the file if
// the verifier accepts it. Most tests use a CaptureServer for scripted replies, with FixedVerifier
// and RecordingLauncher where a refusal is checked. One test runs the whole path with the signing
// tool, StandInServer and a script as the installer.
enum class Offer { none, optional, mandatory, failure };

// Builds an offer with the required fields and room for more: the text "mandatory":true is added
// after a comma, and an empty argument adds nothing, so the JSON stays valid. The version and the
// address are compared again in readsTheOffer, so change them together.
QByteArray withUpdate(const QByteArray& extraKeys) {
    return R"({"update_available":true,"version":"1.4.0","build_number":9,)"
           R"("download_url":"/downloads/ostrel-setup.exe")" +
           (extraKeys.isEmpty() ? QByteArray() : "," + extraKeys) + "}";
}

// The signing tool's output, or none when it failed.
std::optional<QString> sign(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(OSTREL_SIGN_BIN), arguments);
    // waitForFinished() is false for a program that did not start as well as for one still running
    // after 20 seconds. The exit status comes before the exit code, because the code means nothing
    // after a crash.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning() << arguments << process.readAllStandardError();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Puts publisher.key into the folder and returns the public key the tool printed. A failure
// becomes an empty string, which callers must check before using the key.
QString keygen(const QString& folder) {
    return sign({QStringLiteral("keygen"), folder}).value_or(QString());
}

} // namespace

class TestAppUpdateService : public QObject {
    Q_OBJECT
private slots:
    void readsTheOffer_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("offer");
        QTest::addColumn<QString>("notes");
        const QByteArray json = "application/json";
        auto row = [&](const char* name, const QByteArray& body, Offer offer,
                       const QString& notes = {}) {
            QTest::newRow(name) << json << body << int(offer) << notes;
        };
        row("update_available false", R"({"update_available":false,"version":"9"})", Offer::none);
        row("update_available missing", "{}", Offer::none);
        row("update_available null", R"({"update_available":null})", Offer::none);
        // Just the JSON value true announces an update. The text "true" counts as no offer, and
        // not as a failure, although the other fields are complete.
        row("update_available the text true",
            R"({"update_available":"true","version":"1.4.0","build_number":9,"download_url":"/d/x"})",
            Offer::none);
        row("optional with notes", withUpdate(R"("release_notes":"Faster.","mandatory":false)"),
            Offer::optional, QStringLiteral("Faster."));
        row("mandatory null", withUpdate(R"("mandatory":null)"), Offer::optional);
        row("mandatory and notes missing", withUpdate({}), Offer::optional);
        row("mandatory true", withUpdate(R"("mandatory":true)"), Offer::mandatory);
        row("notes null", withUpdate(R"("release_notes":null)"), Offer::optional);
        row("blank notes kept as sent", withUpdate(R"("release_notes":"   ")"), Offer::optional,
            QStringLiteral("   "));
        // Once update_available is true, a required field that is missing or of the wrong type is
        // a failure, not a missing offer. build_number is held to this as well, although
        // readsTheOffer does not compare it.
        row("build_number missing",
            R"({"update_available":true,"version":"1.4.0","download_url":"/d/x"})", Offer::failure);
        row("build_number a text",
            R"({"update_available":true,"version":"1.4.0","build_number":"9","download_url":"/d/x"})",
            Offer::failure);
        row("build_number with a fraction",
            R"({"update_available":true,"version":"1.4.0","build_number":9.5,"download_url":"/d/x"})",
            Offer::failure);
        row("version missing",
            R"({"update_available":true,"build_number":9,"download_url":"/d/x"})", Offer::failure);
        row("version a number",
            R"({"update_available":true,"version":1.4,"build_number":9,"download_url":"/d/x"})",
            Offer::failure);
        row("download_url missing",
            R"({"update_available":true,"version":"1.4.0","build_number":9})", Offer::failure);
        row("notes a number", withUpdate(R"("release_notes":5)"), Offer::failure);
        row("mandatory a text", withUpdate(R"("mandatory":"yes")"), Offer::failure);
        row("a list", "[]", Offer::failure);
        row("empty body", "", Offer::failure);
        // The body is a good offer; it fails because text/plain leaves it a string. The row is
        // written out, as row() always sets the JSON content type.
        QTest::newRow("not JSON") << QByteArray("text/plain") << withUpdate({})
                                  << int(Offer::failure) << QString();
    }

    void readsTheOffer() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, offer);
        QFETCH(QString, notes);
        CaptureServer server;
        server.contentType = contentType;
        server.body = body;
        TestEnv env;
        ApiClient api(env.tokens, env.preferences, server.config());
        // check() gets by without a verifier and a launcher, so both are null. The 7 after the
        // plus sign comes back as current_build=7 below.
        AppUpdateService service(api,
                                 {QStringLiteral("1.2.0+7"), env.dir.path(), nullptr, nullptr});

        std::optional<AppUpdate> update;
        bool failed = false;
        try {
            update = runTask(service.check());
        } catch (const ApiError&) {
            failed = true;
        }
        QCOMPARE(failed, offer == int(Offer::failure));
        QCOMPARE(update.has_value(),
                 offer == int(Offer::optional) || offer == int(Offer::mandatory));
        if (update) {
            QCOMPARE(update->version, QStringLiteral("1.4.0"));
            QCOMPARE(update->downloadUrl, QStringLiteral("/downloads/ostrel-setup.exe"));
            QCOMPARE(update->mandatory, offer == int(Offer::mandatory));
            QCOMPARE(update->releaseNotes, notes);
        }
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].method, QByteArray("GET"));
        QCOMPARE(server.requests[0].path,
                 QByteArray("/api/v1/app-updates/latest?platform=windows&current_build=7"));
    }

    // Whatever is not a whole number after the plus sign gives 0, without an error: 1.0.0+1.5
    // yields 0, not 1.
    void buildNumber_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");
        QTest::newRow("no plus part") << "1.0.0" << qint64(0);
        QTest::newRow("empty plus part") << "1.0.0+" << qint64(0);
        QTest::newRow("not a number") << "1.0.0+beta" << qint64(0);
        QTest::newRow("not whole") << "1.0.0+1.5" << qint64(0);
        QTest::newRow("whole number") << "1.0.0+42" << qint64(42);
    }

    void buildNumber() {
        QFETCH(QString, version);
        QFETCH(qint64, build);
        QCOMPARE(AppUpdateService::buildNumber(version), build);
    }

    // Without a "+" part the server is asked with build 0.
    void asksWithBuildZeroWithoutPlusPart() {
        CaptureServer server;
        server.body = R"({"update_available":false})";
        TestEnv env;
        ApiClient api(env.tokens, env.preferences, server.config());
        AppUpdateService service(api, {QStringLiteral("1.0.0"), env.dir.path(), nullptr, nullptr});
        QCOMPARE(runTask(service.check()), std::nullopt);
        // value(0) gives an empty request when none arrived, so the comparison fails in place of
        // an index out of range.
        QCOMPARE(server.requests.value(0).path,
                 QByteArray("/api/v1/app-updates/latest?platform=windows&current_build=0"));
    }

    // The name is judged after percent-decoding: %2E%2E becomes "..", ..%5Csetup.exe becomes
    // ..\setup.exe and C%3Asetup.exe becomes C:setup.exe. Such names could lead out of the
    // download folder on some platform, and an empty name leaves no file to write.
    void refusesUnusableFileNames_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty last segment") << "/downloads/";
        QTest::newRow("dot") << "/downloads/.";
        QTest::newRow("dot dot") << "/downloads/..";
        QTest::newRow("encoded dot dot") << "https://127.0.0.1:9/downloads/%2E%2E";
        QTest::newRow("backslash") << "/downloads/..%5Csetup.exe";
        QTest::newRow("slash after decoding") << "/downloads/..%2Fsetup.exe";
        QTest::newRow("colon") << "/downloads/C%3Asetup.exe";
        QTest::newRow("no path") << "https://127.0.0.1:9";
    }

    // Nothing is asked for, written or started.
    void refusesUnusableFileNames() {
        QFETCH(QString, url);
        QCOMPARE(AppUpdateService::installerFileName(url), std::nullopt);
        CaptureServer server;
        TestEnv env;
        QTemporaryDir temp;
        ApiClient api(env.tokens, env.preferences, server.config());
        // The verifier accepts everything, so the refusal does not come from the signature, and an
        // installer started by mistake would show up in the launcher.
        FixedVerifier trustsAll(true);
        RecordingLauncher launcher;
        AppUpdateService service(api,
                                 {QStringLiteral("1.0.0+1"), temp.path(), &trustsAll, &launcher});
        QVERIFY_THROWS_EXCEPTION(ApiError, runTask(service.openDownload({"2.0", url, {}, false})));
        QVERIFY(server.requests.isEmpty());
        QVERIFY(QDir(temp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        QVERIFY(launcher.started.isEmpty());
    }

    void fileNameIsDecoded() {
        QCOMPARE(
            AppUpdateService::installerFileName(QStringLiteral("/downloads/ostrel%20setup.exe")),
            QStringLiteral("ostrel setup.exe"));
    }

    // A failed download leaves no file behind and starts nothing.
    void failedDownloadLeavesNothing() {
        CaptureServer server;
        server.status = 404;
        server.body = R"({"detail":"no such file"})";
        TestEnv env;
        QTemporaryDir temp;
        ApiClient api(env.tokens, env.preferences, server.config());
        FixedVerifier trustsAll(true);
        RecordingLauncher launcher;
        AppUpdateService service(api,
                                 {QStringLiteral("1.0.0+1"), temp.path(), &trustsAll, &launcher});
        QVERIFY_THROWS_EXCEPTION(
            ApiError, runTask(service.openDownload({"2.0", "/downloads/setup.exe", {}, false})));
        // One recorded request shows that the failure came from the 404 and not from an earlier
        // check of the name.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].path, QByteArray("/api/v1/downloads/setup.exe"));
        QVERIFY(!QFile::exists(temp.filePath(QStringLiteral("setup.exe"))));
        QVERIFY(launcher.started.isEmpty());
    }

    // The stand-in server offers an installer made with ostrel-sign; the app downloads it through
    // its client, checks the embedded signature against the trusted publisher and starts it. The
    // installer is a script that leaves a marker file when it runs.
    void startsOnlyInstallersOfTheTrustedPublisher_data() {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("starts");
        QTest::newRow("signed by the publisher") << "signed" << true;
        QTest::newRow("unsigned") << "unsigned" << false;
        QTest::newRow("tampered after signing") << "tampered" << false;
        QTest::newRow("signed by another key") << "otherKey" << false;
    }

    void startsOnlyInstallersOfTheTrustedPublisher() {
        QFETCH(QString, variant);
        QFETCH(bool, starts);
        QTemporaryDir keys;
        QTemporaryDir otherKeys;
        QTemporaryDir temp;
        const QString publisher = keygen(keys.path());
        QVERIFY(!publisher.isEmpty());
        QVERIFY(!keygen(otherKeys.path()).isEmpty());

        const QString marker = temp.filePath(QStringLiteral("installer-ran"));
        const QString script = keys.filePath(QStringLiteral("installer.sh"));
        {
            // The block closes the file, and so writes it out, before the copy or the signing tool
            // reads it.
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // "exit" keeps the shell away from the signature block after the script.
            file.write("#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\nexit 0\n");
        }

        StandInServer server;
        const QString name = QStringLiteral("ostrel-retail-1.0.1-setup.run");
        const QString downloads = server.dataFolder() + QStringLiteral("/downloads");
        QVERIFY(QDir().mkpath(downloads));
        const QString served = downloads + QLatin1Char('/') + name;
        if (variant == QLatin1String("unsigned")) {
            QVERIFY(QFile::copy(script, served));
        } else {
            // keygen() gives both folders a publisher.key, so the otherKey variant differs just in
            // the folder. The signature itself is in order there; it is refused because the
            // verifier holds the first publisher's key.
            const QString key = (variant == QLatin1String("otherKey") ? otherKeys : keys)
                                    .filePath(QStringLiteral("publisher.key"));
            QVERIFY(sign({QStringLiteral("sign"), key, script, served}));
            QVERIFY(QFile::exists(served));
        }
        if (variant == QLatin1String("tampered")) {
            QFile file(served);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            // Both texts are 8 bytes long, so the file keeps its size and the signature block its
            // place. What changes is the signed content, so the test reaches the signature check
            // and not a broken layout.
            bytes.replace("echo ran", "echo RAN");
            // readAll() left the position at the end; without going back, the changed bytes would
            // be appended as a second copy.
            file.seek(0);
            file.write(bytes);
        }
        QFile releases(server.dataFolder() + QStringLiteral("/releases.json"));
        QVERIFY(releases.open(QIODevice::WriteOnly));
        releases.write(R"({"releases":[{"platform":"windows","version":"1.0.1","build_number":2,)"
                       R"("file":")" +
                       name.toUtf8() +
                       R"(","release_notes":"Faster checkout.","mandatory":false}]})");
        // Closed by hand because the object lives to the end of the test, and the server must not
        // find a half-written list.
        releases.close();
        QVERIFY(server.start());

        TestEnv env;
        ApiClient api(env.tokens, env.preferences, server.config());
        runTask(api.login(QStringLiteral("admin"), QStringLiteral("admin123")));
        EmbeddedSignatureVerifier verifier(publisher.toLatin1());
        AppUpdateService service(
            api, {QStringLiteral("1.0.0+1"), temp.path(), &verifier, &ProgramLauncher::system()});

        // The release has build 2 and the app says 1.0.0+1, so the server has something newer to
        // offer. The QVERIFY that follows must stay ahead of the first use of the update's fields.
        const std::optional<AppUpdate> update = runTask(service.check());
        QVERIFY(update);
        QCOMPARE(update->version, QStringLiteral("1.0.1"));
        const QString target = temp.filePath(name);
        if (starts) {
            QVERIFY(runTask(service.openDownload(*update)));
            // The installer runs as a process of its own, so the marker may appear after
            // openDownload() has returned; QTRY_VERIFY polls for it.
            QTRY_VERIFY(QFile::exists(marker));
            QVERIFY(QFileInfo(target).isExecutable());
        } else {
            QVERIFY_THROWS_EXCEPTION(ApiError, runTask(service.openDownload(*update)));
            QVERIFY(!QFile::exists(target));
            // Absence cannot be polled for: the pause gives an installer started by mistake time
            // to leave its marker before the check.
            QTest::qWait(300);
            QVERIFY(!QFile::exists(marker));
        }
    }

    // A key that is not exactly 32 bytes of hex trusts nothing.
    void malformedPublisherKeyTrustsNothing() {
        QTemporaryDir keys;
        const QString publisher = keygen(keys.path());
        QVERIFY(!publisher.isEmpty());
        const QString input = keys.filePath(QStringLiteral("in"));
        const QString signedFile = keys.filePath(QStringLiteral("out"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("program bytes");
        file.close();
        QVERIFY(sign({QStringLiteral("sign"), keys.filePath(QStringLiteral("publisher.key")), input,
                      signedFile}));
        // The good key comes first to show that the signed file itself is in order, so that the
        // next two refusals are due to the key.
        QVERIFY(EmbeddedSignatureVerifier(publisher.toLatin1()).verify(signedFile));
        // 62 hex digits make 31 bytes, one short of a full key.
        QVERIFY(!EmbeddedSignatureVerifier(publisher.left(62).toLatin1()).verify(signedFile));
        QVERIFY(!EmbeddedSignatureVerifier(QByteArray()).verify(signedFile));
        // Here the key is right and the file has no signature, so a valid key alone is not enough.
        QVERIFY(!EmbeddedSignatureVerifier(publisher.toLatin1()).verify(input));
    }
};

OSTREL_TEST_MAIN(TestAppUpdateService)
#include "tst_app_update_service.moc"
