/*
 * Hands out a limited number of slots by ticket, with one queue per standing. acquire queues a
 * ticket and sleeps until mayStart picks it, and release returns the slot and wakes the waiters to
 * test again. The counters and queues are guarded by one mutex.
 */
#include "auth/password_check_slots.h"

namespace ostrel::server {

// Call with the mutex held and the ticket already queued, since front() needs a non-empty queue.
bool PasswordCheckSlots::mayStart(CheckStanding standing, std::uint64_t ticket) const {
    if (free_ == 0 || (standing == CheckStanding::Stranger && strangerSlots_ == 0))
        return false;
    auto level = static_cast<std::size_t>(standing);
    for (std::size_t higher = level + 1; higher < waiting_.size(); ++higher)
        if (!waiting_[higher].empty())
            return false;
    return waiting_[level].front() == ticket;
}

void PasswordCheckSlots::acquire(CheckStanding standing) {
    std::unique_lock lock(mutex_);
    std::uint64_t ticket = nextTicket_++;
    auto& queue = waiting_[static_cast<std::size_t>(standing)];
    queue.push_back(ticket);
    freed_.wait(lock, [&] { return mayStart(standing, ticket); });
    // The front is this caller's own ticket, because mayStart has just checked that under the same
    // lock.
    queue.pop_front();
    --free_;
    if (standing == CheckStanding::Stranger)
        --strangerSlots_;
    // With more than one slot free, the next in line may go too.
    if (free_ > 0)
        freed_.notify_all();
}

void PasswordCheckSlots::release(CheckStanding standing) {
    {
        std::lock_guard lock(mutex_);
        ++free_;
        if (standing == CheckStanding::Stranger)
            ++strangerSlots_;
    }
    freed_.notify_all();
}

} // namespace ostrel::server
