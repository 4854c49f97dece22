/*
 * Limits how many password checks run at once. Waiters queue by standing: higher standings go
 * first, and within one queue arrival order holds. Each acquire() needs a matching release(), or
 * its slot stays taken.
 */
#include "password_check_slots.h"

namespace ostrel::server {

bool PasswordCheckSlots::isNext(CheckStanding standing, std::uint64_t ticket) const {
    auto level = static_cast<std::size_t>(standing);
    for (std::size_t higher = level + 1; higher < waiting_.size(); ++higher)
        if (!waiting_[higher].empty())
            return false;
    // The caller's ticket must already be queued, since front() needs a non-empty queue.
    return waiting_[level].front() == ticket;
}

void PasswordCheckSlots::acquire(CheckStanding standing) {
    std::unique_lock lock(mutex_);
    std::uint64_t ticket = nextTicket_++;
    auto& queue = waiting_[static_cast<std::size_t>(standing)];
    queue.push_back(ticket);
    freed_.wait(lock, [&] { return free_ > 0 && isNext(standing, ticket); });
    queue.pop_front();
    --free_;
    // With more than one slot free, the next in line may go too.
    if (free_ > 0)
        freed_.notify_all();
}

void PasswordCheckSlots::release() {
    {
        std::lock_guard lock(mutex_);
        ++free_;
    }
    // Wakes all waiters, because a single wake-up could reach one that isn't next and leave the
    // slot idle.
    freed_.notify_all();
}

} // namespace ostrel::server
