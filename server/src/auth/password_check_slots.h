#pragma once

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace ostrel::server {

// Who is asking for a password check, most trusted last. A free slot goes to the longest waiting
// caller of the highest standing, so a returning user never waits behind a stranger's guesses.
enum class CheckStanding {
    Stranger,     // neither the address nor the name has signed in before
    KnownName,    // the name has signed in before, from another address
    KnownAddress, // this address has signed in before
};

// A fixed number of password checks at a time, handed out by standing, then in arrival order.
// Strangers never hold the last slot, so a returning user's check starts at once rather than
// after a stranger's (and shares the processor with one stranger's at most).
class PasswordCheckSlots {
public:
    explicit PasswordCheckSlots(int slots) : free_(slots), strangerSlots_(std::max(1, slots - 1)) {}

    // Waits for a slot and holds it for its lifetime.
    class Slot {
    public:
        Slot(PasswordCheckSlots& slots, CheckStanding standing)
            : slots_(slots), standing_(standing) {
            slots_.acquire(standing);
        }
        ~Slot() { slots_.release(standing_); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        PasswordCheckSlots& slots_;
        CheckStanding standing_;
    };

private:
    void acquire(CheckStanding standing);
    void release(CheckStanding standing);
    bool mayStart(CheckStanding standing, std::uint64_t ticket) const;

    std::mutex mutex_;
    std::condition_variable freed_;
    int free_;
    int strangerSlots_; // free to strangers
    std::uint64_t nextTicket_ = 0;
    std::array<std::deque<std::uint64_t>, 3> waiting_; // by standing
};

} // namespace ostrel::server
