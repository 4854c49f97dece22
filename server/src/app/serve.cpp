#include "app/serve.h"

#include "app/certificate_setup.h"
#include "app/shop_app.h"
#include "transport/http_server.h"
#include "transport/self_signed.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace ostrel::server {
namespace {

// Every open connection takes a descriptor; the soft limit (often 1024) is raised to the hard one.
void raiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::string urlHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

} // namespace

int serve(const Options& options) {
    // Everything the server writes (database with password hashes, keys, folders) is private
    // to its owner. An existing data folder keeps its own permissions.
    ::umask(077);
    raiseOpenFileLimit();
    ShopApp app(options);
    CertificateFiles certificate = certificateFiles(options);
    // Owners of a self-signed certificate compare this with what each till shows them.
    std::fprintf(stderr, "certificate SHA-256 fingerprint %s\n",
                 certificateFingerprint(certificate.certFile).c_str());

    // Signals are taken by one thread with sigwait, so stopping happens outside a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ServerLimits limits;
    limits.workers = options.threads;
    limits.maxConnectionsPerAddress = options.connectionsPerAddress;
    HttpServer server(
        certificate.certFile, certificate.keyFile, limits,
        [&app](const Request& request, Response& response) { app.handle(request, response); },
        [&app](const Request& request) { return app.needsSignInLane(request); });
    int port = server.bind(options.listenHost, options.port);
    if (port <= 0) {
        std::fprintf(stderr, "cannot listen on %s port %d\n", options.listenHost.c_str(),
                     options.port);
        return 1;
    }
    app.setAddress(port, options.publicUrl.empty()
                             ? "https://" + urlHost(options.listenHost) + ":" + std::to_string(port)
                             : options.publicUrl);

    std::atomic<bool> finished{false};
    std::thread signalWatcher([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        if (finished)
            return;
        std::fprintf(stderr, "stopping on signal %d\n", received);
        // A stop before the accept loop has started would be lost: wait for it to run.
        while (!finished && !server.isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
    });

    std::cout << "listening on https://" << urlHost(options.listenHost) << ":" << port << std::endl;
    bool clean = server.run();
    finished = true;
    // Wake the watcher when the server ended for another reason.
    pthread_kill(signalWatcher.native_handle(), SIGTERM);
    signalWatcher.join();
    return clean ? 0 : 1;
}

} // namespace ostrel::server
