/*
 * Limits failed sign-ins with a list of failure times per address and per name, and keeps the last
 * successes to tell returning users apart. assess reads both to give a waiting time and a
 * standing; recordFailure and recordSuccess feed the tables once the outcome is known. These three
 * take the mutex, and the private helpers rely on it being held.
 */
#include "auth/sign_in_throttle.h"

namespace ostrel::server {
namespace {

constexpr std::size_t maxKeyLength = 256;
constexpr std::size_t maxTrusted = 100000;

// Cutting the text bounds the memory one entry can take; names alike in their first 256 bytes
// share an entry.
std::string key(const std::string& text) {
    return text.substr(0, maxKeyLength);
}

std::string pairKey(const std::string& address, const std::string& name) {
    return key(name) + '\n' + address;
}

} // namespace

// Returns the seconds until the count falls below the limit, or 0 when it already is. The limit
// must be at least 1 for the index below to stay inside the list. With a limit of 10 and 10
// failures, the index is 0, so the oldest one decides.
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
    // Rounded up so that a client that waits this long is not early: 44.2 seconds left gives 45.
    // The minimum of 1 keeps a refusal apart from 0, which means go ahead.
    auto seconds = std::chrono::ceil<std::chrono::seconds>(freeAt - now).count();
    return static_cast<int>(std::max<long long>(1, seconds));
}

bool SignInThrottle::remembered(const std::map<std::string, Clock::time_point>& successes,
                                const std::string& entry, Clock::time_point now) const {
    // Expiry is judged here at lookup, as prune leaves the success tables alone.
    auto it = successes.find(entry);
    return it != successes.end() && now < it->second + policy_.rememberSuccess;
}

SignInThrottle::Verdict SignInThrottle::assess(const std::string& address, const std::string& name,
                                               Clock::time_point now) {
    std::lock_guard lock(mutex_);
    prune(now);
    Verdict verdict;
    int byAddress = wait(byAddress_, address, policy_.failuresPerAddress, now);
    int byName = 0;
    if (!remembered(trusted_, pairKey(address, name), now))
        byName = wait(byName_, name, policy_.failuresPerName, now);
    verdict.retryAfter = std::max(byAddress, byName);
    if (remembered(knownAddresses_, key(address), now))
        verdict.standing = CheckStanding::KnownAddress;
    else if (remembered(knownNames_, key(name), now))
        verdict.standing = CheckStanding::KnownName;
    return verdict;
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
    // Bounds the success tables: one that has reached maxTrusted is emptied whole before the new
    // entry goes in, and its users regain their standing at their next success.
    for (auto* successes : {&trusted_, &knownAddresses_, &knownNames_})
        if (successes->size() >= maxTrusted)
            successes->clear();
    trusted_[pairKey(address, name)] = now;
    knownAddresses_[key(address)] = now;
    knownNames_[key(name)] = now;
}

// Drops lists whose failures have all left the window, so the tables stay small.
void SignInThrottle::prune(Clock::time_point now) {
    // Sweeps at most once per window, so most calls skip the walk over both tables.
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
