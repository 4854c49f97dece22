// The HTTPS listener's own resources, without serving: a listener that cannot be set up gives
// back every descriptor it opened.

#include "test_program.h"
#include "transport/http_server.h"

#include <QtTest>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace ostrel::server;

namespace {

const std::string certFile = OSTREL_TEST_CA_DIR "/server.pem";
const std::string keyFile = OSTREL_TEST_CA_DIR "/server.key";

QList<int> openDescriptors() {
    QList<int> found;
    DIR* dir = opendir("/proc/self/fd");
    int own = dirfd(dir);
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own)
            found.push_back(std::atoi(entry->d_name));
    closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

HttpServer makeServer() {
    return HttpServer(
        certFile, keyFile, ServerLimits{}, [](const Request&, Response&) {}, nullptr);
}

} // namespace

class ServerListenerTest : public QObject {
    Q_OBJECT

private slots:
    // With exactly one descriptor free, the event loop's first descriptor is made and its second
    // cannot be: setting up fails, and what it had opened is closed again.
    void failedSetUpLeavesNoDescriptorOpen() {
        { makeServer(); } // loads whatever TLS reads once per process

        QList<int> before = openDescriptors();
        int highest = before.back();
        // Every gap below the highest filled, so the one free slot is the one above it.
        std::vector<int> fillers;
        for (;;) {
            int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            if (fd > highest) {
                ::close(fd);
                break;
            }
            fillers.push_back(fd);
        }
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
        rlimit tight = saved;
        tight.rlim_cur = static_cast<rlim_t>(highest + 2);
        QVERIFY(setrlimit(RLIMIT_NOFILE, &tight) == 0);

        std::string failure;
        try {
            makeServer();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        setrlimit(RLIMIT_NOFILE, &saved);
        for (int fd : fillers)
            ::close(fd);

        QCOMPARE(failure, std::string("cannot create the event loop"));
        QCOMPARE(openDescriptors(), before);
    }
};

OSTREL_TEST_GUILESS_MAIN(ServerListenerTest)
#include "tst_server_listener.moc"
