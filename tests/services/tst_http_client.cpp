// HttpClient against the scripted HTTPS responder: the connection time-out covers connecting only,
// downloads (redirects, write failures, exclusive creation) and ids in request paths.
#include "capture_server.h"
#include "run_task.h"
#include "services/http_client.h"
#include "test_program.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CaptureServer::Reply slowReply(QByteArray body, int pieces = 1) {
    CaptureServer::Reply reply;
    reply.contentType = "application/octet-stream";
    reply.body = std::move(body);
    if (pieces == 1) {
        reply.delay = 1s;
    } else {
        reply.pieces = pieces;
        reply.pieceInterval = 1s / (pieces - 1);
    }
    return reply;
}

QString failureOf(QCoro::Task<void> task) {
    try {
        runTask(std::move(task));
    } catch (const ApiError& error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

// Files may grow to `bytes` while it lives (writes beyond fail with EFBIG, as on a full disk).
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved); }
    rlimit saved{};
};

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    // The time-out (here 300 ms) ends a connection that is not made in time, never a reply that
    // is slow once connected: on a new connection, on one reused, or a download streamed slowly.
    void connectionTimeOutCoversConnectingOnly() {
        try {
            slowRepliesSucceed();
        } catch (const ApiError& error) {
            QFAIL(error.what());
        }
        if (QTest::currentTestFailed()) {
            return;
        }

        CaptureServer silent(true);
        HttpClient quietClient(silent.config(300ms));
        QElapsedTimer clock;
        clock.start();
        try {
            runTask(quietClient.get(QStringLiteral("/x")));
            QFAIL("no failure");
        } catch (const ApiError& error) {
            QCOMPARE(error.kind(), ApiErrorKind::connectionTimeout);
            QVERIFY(clock.elapsed() >= 250);
        }
    }

    // Redirects of a download are followed to https, at most five; any other reply is a failure
    // that leaves no file behind.
    void downloadRedirects() {
        CaptureServer server;
        HttpClient client(server.config());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("setup.exe"));
        auto redirect = [](const QByteArray& location) {
            CaptureServer::Reply reply;
            reply.status = 302;
            reply.body = "moved";
            reply.headers = {{"Location", location}};
            return reply;
        };

        server.script("/downloads/setup.exe", redirect("/files/a"));
        server.script("/files/a", redirect(server.url("/files/b").toEncoded()));
        server.script("/files/b",
                      CaptureServer::Reply::of(200, "installer", "application/octet-stream"));
        runTask(client.download(QStringLiteral("/downloads/setup.exe"), file));
        QCOMPARE(contents(file), QByteArray("installer"));
        QCOMPARE(server.requests.size(), 3);
        QCOMPARE(server.requests[1].path, QByteArray("/files/a"));

        for (int i = 0; i < 6; ++i) {
            server.script("/loop", redirect("/loop"));
        }
        server.script("/loop", CaptureServer::Reply::of(200, "never", "application/octet-stream"));
        QVERIFY(failureOf(client.download(QStringLiteral("/loop"), file))
                    .contains("redirected more than 5 times"));
        QVERIFY(!QFile::exists(file));

        server.requests.clear();
        server.script("/plain", redirect("http://127.0.0.1:1/setup.exe"));
        QVERIFY(
            failureOf(client.download(QStringLiteral("/plain"), file)).contains("without https"));
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(!QFile::exists(file));

        // Other requests never follow a redirect.
        server.script("/moved", redirect("/elsewhere"));
        try {
            runTask(client.get(QStringLiteral("/moved")));
            QFAIL("a redirect was taken for a reply");
        } catch (const ApiError& error) {
            QCOMPARE(error.status(), std::optional<int>(302));
        }
    }

    // A write that fails (here: the file may not grow past 16 KiB, as on a full disk) fails the
    // download with the reason and removes the partial file.
    void downloadWriteFailureRemovesTheFile() {
        CaptureServer server;
        server.contentType = "application/octet-stream";
        server.body = QByteArray(256 * 1024, 'x');
        HttpClient client(server.config());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("setup.exe"));
        QString failure;
        {
            FileSizeLimit limit(16 * 1024);
            failure = failureOf(client.download(QStringLiteral("/setup.exe"), file));
        }
        QVERIFY2(failure.startsWith(QStringLiteral("Could not write ") + file),
                 qPrintable(failure));
        QVERIFY(!QFile::exists(file));
    }

    // A file (or link) of the download's name is replaced, never written through.
    void downloadNeverWritesThroughAPlantedLink() {
        CaptureServer server;
        server.contentType = "application/octet-stream";
        server.body = "installer";
        HttpClient client(server.config());
        QTemporaryDir dir;
        const QString victim = dir.filePath(QStringLiteral("victim.txt"));
        const QString file = dir.filePath(QStringLiteral("setup.exe"));
        {
            QFile v(victim);
            QVERIFY(v.open(QIODevice::WriteOnly));
            v.write("keep me");
        }
        QVERIFY(QFile::link(victim, file));
        runTask(client.download(QStringLiteral("/setup.exe"), file));
        QCOMPARE(contents(victim), QByteArray("keep me"));
        QVERIFY(!QFileInfo(file).isSymLink());
        QCOMPARE(contents(file), QByteArray("installer"));
    }

    // An id goes into a path as one segment, whatever it holds.
    void pathSegmentKeepsAnIdOneSegment() {
        CaptureServer server;
        HttpClient client(server.config());
        const QString id = QStringLiteral("a/b?c#d%e f;é");
        runTask(client.get(QStringLiteral("/documents/") + HttpClient::pathSegment(id)));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].path,
                 QByteArray("/api/v1/documents/a%2Fb%3Fc%23d%25e%20f%3B%C3%A9"));
        QCOMPARE(QUrl::fromPercentEncoding(server.requests[0].path.mid(18)), id);

        for (const QString& unusable : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
            QVERIFY_THROWS_EXCEPTION(ApiError, HttpClient::pathSegment(unusable));
        }
    }

    // The client going away while a request waits: the caller's request ends, and the failure
    // interceptor (which belongs to the client's owner) is not called.
    void clientGoneDuringARequest() {
        CaptureServer server;
        server.delay = 500ms;
        auto client = std::make_unique<HttpClient>(server.config());
        int intercepted = 0;
        client->setErrorInterceptor(
            [&intercepted](const ApiError&, const QUrl&) -> QCoro::Task<void> {
                ++intercepted;
                co_return;
            });
        auto request = client->get(QStringLiteral("/x"));
        QTRY_COMPARE(server.requests.size(), 1);
        client.reset();
        QVERIFY_THROWS_EXCEPTION(ApiError, runTask(std::move(request)));
        QCOMPARE(intercepted, 0);
    }

private:
    static void slowRepliesSucceed() {
        CaptureServer server;
        server.keepAlive = true;
        HttpClient client(server.config(300ms));
        QTemporaryDir dir;

        server.script("/slow-first", slowReply(R"({"a":1})"));
        server.script("/slow-first", slowReply(R"({"a":1})"));
        QCOMPARE(runTask(client.get(QStringLiteral("/slow-first"))).status, 200);
        QCOMPARE(runTask(client.get(QStringLiteral("/slow-first"))).status, 200);
        QCOMPARE(server.connections(), 1); // the second went out on the open connection

        const QByteArray installer(64 * 1024, 'x');
        server.script("/installer.exe", slowReply(installer, 5));
        const QString file = dir.filePath(QStringLiteral("installer.exe"));
        runTask(client.download(QStringLiteral("/installer.exe"), file));
        QCOMPARE(contents(file), installer);
        QCOMPARE(server.connections(), 1);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
