// A returning user's sign-in while strangers guess passwords, against the stand-in server over
// loopback HTTPS: 48 clients send 3 wrong guesses each (under names of their own, so no limit is
// crossed), enough to fill the queue of sign-ins waiting for a password check. Once it is full,
// the owner signs in from the address they signed in from before, on a new connection (TLS
// handshake included). Prints each round, then the median and the slowest.
#include "https_api.h"
#include "sign_in_flood.h"
#include "stand_in_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Timed {
    int status = 0;
    double ms = 0;
};

Timed ownerSignsIn(int port) {
    QElapsedTimer timer;
    timer.start();
    HttpsApi owner(port);
    int status =
        owner.post("/api/v1/auth/login", {{"username", "admin"}, {"password", "admin123"}}).status;
    return {status, double(timer.nsecsElapsed()) / 1e6};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    StandInServer server;
    if (!server.start())
        return 1;

    std::vector<double> quiet;
    for (int i = 0; i < 5; ++i)
        quiet.push_back(ownerSignsIn(server.port()).ms);
    std::printf("owner's sign-in, no flood: median %.0f ms of 5\n", median(quiet));

    std::vector<double> flooded;
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        // Fresh addresses each round, so no address nears its failure limit.
        SignInFlood flood(server.port(), "127.0." + std::to_string(10 + round) + ".", 48, 3);
        bool full = flood.waitUntilQueueFull(30000);
        Timed owner = ownerSignsIn(server.port());
        flood.join();
        flooded.push_back(owner.ms);
        refused += owner.status == 200 ? 0 : 1;
        std::printf("round %d: owner %d in %.0f ms; queue full: %s; guesses 401: %d, 503: %d\n",
                    round + 1, owner.status, owner.ms, full ? "yes" : "no", flood.answered(401),
                    flood.answered(503));
    }
    std::printf("owner's sign-in under a flood of 48 x 3 guesses: median %.0f ms, slowest %.0f ms "
                "of %d; not signed in: %d\n",
                median(flooded), *std::max_element(flooded.begin(), flooded.end()), rounds,
                refused);
    return server.stop() && refused == 0 ? 0 : 1;
}
