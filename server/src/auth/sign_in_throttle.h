#pragma once

#include "auth/password_check_slots.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace ostrel::server {

// Counts failed sign-ins per client address and per user name over a sliding window and says
// when to refuse further attempts (429 with Retry-After) without checking the password. Only
// failures count, so any number of correct sign-ins passes.
//
// A flood against one user name must not lock its real owner out: the per-name limit does not
// apply to an address that has signed in as that name before, and it lasts only while the
// failures stay in the window. Successes also give an address, and a name, standing for the
// password check queue, so returning users go ahead of strangers' guesses.
class SignInThrottle {
public:
    using Clock = std::chrono::steady_clock;

    struct Policy {
        int failuresPerAddress = 20;
        int failuresPerName = 10;
        std::chrono::seconds window{60};
        std::chrono::hours rememberSuccess{24 * 30};
    };

    SignInThrottle() = default;
    explicit SignInThrottle(Policy policy) : policy_(policy) {}

    struct Verdict {
        int retryAfter = 0; // seconds to wait before trying again; 0: this attempt may go ahead
        CheckStanding standing = CheckStanding::Stranger;
    };

    Verdict assess(const std::string& address, const std::string& name, Clock::time_point now);
    void recordFailure(const std::string& address, const std::string& name, Clock::time_point now);
    void recordSuccess(const std::string& address, const std::string& name, Clock::time_point now);

private:
    using Failures = std::deque<Clock::time_point>;
    int wait(std::map<std::string, Failures>& table, const std::string& key, int limit,
             Clock::time_point now);
    bool remembered(const std::map<std::string, Clock::time_point>& successes,
                    const std::string& entry, Clock::time_point now) const;
    void prune(Clock::time_point now);

    Policy policy_;
    std::mutex mutex_;
    std::map<std::string, Failures> byAddress_;
    std::map<std::string, Failures> byName_;
    // Last success per "name\naddress", per address and per name.
    std::map<std::string, Clock::time_point> trusted_;
    std::map<std::string, Clock::time_point> knownAddresses_;
    std::map<std::string, Clock::time_point> knownNames_;
    Clock::time_point lastPrune_{};
};

} // namespace ostrel::server
