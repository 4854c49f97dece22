/*
 * Limits sign-in guessing by keeping the times of recent failures per address and per name and
 * working out how many seconds to wait. retryAfter reads the tables that recordFailure and
 * recordSuccess fill, all three under one mutex. A remembered success lets that pair of address
 * and name skip the name limit, so failures from elsewhere don't lock the owner out, while the
 * address limit still holds.
 */
#include "sign_in_throttle.h"

namespace ostrel::server {
namespace {

constexpr std::size_t maxKeyLength = 256;
constexpr std::size_t maxTrusted = 100000;

// Cuts the text so that an overlong name can't bloat the tables; names that share their first 256
// bytes share one list.
std::string key(const std::string& text) {
    return text.substr(0, maxKeyLength);
}

std::string pairKey(const std::string& address, const std::string& name) {
    return key(name) + '\n' + address;
}

} // namespace

// The caller must hold mutex_. With a limit of 3, a 60 s window and failures at 0, 10 and 20 s, a
// call at 30 s looks at index 3 - 3 = 0, finds it free at 60 s and returns 30.
int SignInThrottle::wait(std::map<std::string, Failures>& table, const std::string& name, int limit,
                         Clock::time_point now) {
    auto it = table.find(key(name));
    if (it == table.end())
        return 0;
    Failures& failures = it->second;
    while (!failures.empty() && failures.front() + policy_.window <= now)
        failures.pop_front();
    if (static_cast<int>(failures.size()) < limit)
        return 0;
    // Free again once enough failures have left the window to bring the count under the limit.
    auto freeAt = failures[failures.size() - static_cast<std::size_t>(limit)] + policy_.window;
    auto seconds = std::chrono::ceil<std::chrono::seconds>(freeAt - now).count();
    return static_cast<int>(std::max<long long>(1, seconds));
}

int SignInThrottle::retryAfter(const std::string& address, const std::string& name,
                               Clock::time_point now) {
    std::lock_guard lock(mutex_);
    prune(now);
    int byAddress = wait(byAddress_, address, policy_.failuresPerAddress, now);
    int byName = 0;
    auto trusted = trusted_.find(pairKey(address, name));
    if (trusted == trusted_.end() || trusted->second + policy_.rememberSuccess <= now)
        byName = wait(byName_, name, policy_.failuresPerName, now);
    return std::max(byAddress, byName);
}

void SignInThrottle::recordFailure(const std::string& address, const std::string& name,
                                   Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // Each list needs no more entries than its limit to decide.
    auto add = [now](Failures& failures, int limit) {
        failures.push_back(now);
        while (static_cast<int>(failures.size()) > limit)
            failures.pop_front();
    };
    add(byAddress_[key(address)], policy_.failuresPerAddress);
    add(byName_[key(name)], policy_.failuresPerName);
}

void SignInThrottle::recordSuccess(const std::string& address, const std::string& name,
                                   Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // Emptying the table bounds its memory; the dropped pairs fall under the name limit again
    // until their next success.
    if (trusted_.size() >= maxTrusted)
        trusted_.clear();
    trusted_[pairKey(address, name)] = now;
}

// Drops lists whose failures have all left the window, so the tables stay small.
void SignInThrottle::prune(Clock::time_point now) {
    // Sweeps at most once per window, so that not every call walks both tables.
    if (now - lastPrune_ < policy_.window)
        return;
    lastPrune_ = now;
    for (auto* table : {&byAddress_, &byName_})
        for (auto it = table->begin(); it != table->end();)
            it = (it->second.empty() || it->second.back() + policy_.window <= now)
                     ? table->erase(it)
                     : std::next(it);
}

} // namespace ostrel::server
