/*
 * Runs one thread per client, each posting its guesses one after another through its own HttpsApi,
 * and tallies the replies by status. The threads and the readers of answered(status) share that
 * tally under mutex_, while the count of running clients is an atomic that waitUntilQueueFull()
 * polls beside it. The destructor joins the threads before the members they use are gone.
 */
#include "sign_in_flood.h"

#include "https_api.h"

#include <chrono>

// running_ holds the full count before a thread exists, so waitUntilQueueFull() cannot mistake a
// flood still starting for one that ended.
SignInFlood::SignInFlood(int port, const std::string& addressPrefix, int clients, int guesses)
    : running_(clients) {
    for (int i = 0; i < clients; ++i)
        clients_.emplace_back([=, this] {
            HttpsApi client(port, addressPrefix + std::to_string(1 + i));
            for (int j = 0; j < guesses; ++j) {
                std::string name =
                    "stranger-" + addressPrefix + std::to_string(i) + "-" + std::to_string(j);
                int status =
                    client.post("/api/v1/auth/login", {{"username", name}, {"password", "guess"}})
                        .status;
                {
                    std::lock_guard lock(mutex_);
                    ++byStatus_[status];
                }
                ++total_;
            }
            --running_;
        });
}

SignInFlood::~SignInFlood() {
    join();
}

void SignInFlood::join() {
    for (std::thread& client : clients_)
        if (client.joinable())
            client.join();
}

int SignInFlood::answered(int status) const {
    std::lock_guard lock(mutex_);
    auto it = byStatus_.find(status);
    return it == byStatus_.end() ? 0 : it->second;
}

bool SignInFlood::waitUntilQueueFull(int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (answered(503) == 0) {
        if (running_ == 0 || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
