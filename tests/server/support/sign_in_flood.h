#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Password guessing from many loopback addresses at once: `clients` clients, from
// `addressPrefix` + 1, 2, ... (say "127.0.2." for 127.0.2.1 on), each sending `guesses` wrong
// sign-ins in a row under names of their own, so no per-address or per-name limit is crossed
// while every guess costs a password check. Starts at construction; the destructor waits until
// every guess has been answered.
class SignInFlood {
public:
    SignInFlood(int port, const std::string& addressPrefix, int clients, int guesses);
    ~SignInFlood();
    SignInFlood(const SignInFlood&) = delete;
    SignInFlood& operator=(const SignInFlood&) = delete;

    // How many guesses got this status so far (0: no reply).
    int answered(int status) const;
    int answered() const { return total_; }
    // Waits until a guess was turned away as the server being busy (503): the sign-in queue is
    // full. False when the flood ended, or `timeoutMs` passed, without that.
    bool waitUntilQueueFull(int timeoutMs) const;
    void join();

private:
    mutable std::mutex mutex_;
    std::map<int, int> byStatus_;
    std::atomic<int> total_{0};
    std::atomic<int> running_{0};
    std::vector<std::thread> clients_;
};
