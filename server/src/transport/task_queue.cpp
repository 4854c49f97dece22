/*
 * Runs queued tasks on a fixed set of threads, first in, first out. push() and the workers share
 * the queue and the stop flag under one mutex, and the condition variable wakes workers for a new
 * task or for the stop. Stopping is final: push() then returns false.
 */
#include "transport/task_queue.h"

#include <cstdio>

namespace ostrel::server {

// The threads are the last member declared, so the mutex, the queue and the flag exist before the
// first worker uses them.
TaskQueue::TaskQueue(int threads, std::size_t capacity) : capacity_(capacity) {
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { work(); });
}

TaskQueue::~TaskQueue() {
    shutdown();
}

bool TaskQueue::push(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || tasks_.size() >= capacity_)
            return false;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

void TaskQueue::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable())
            thread.join();
}

void TaskQueue::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // Checked before taking a task, so a stop wins over waiting work.
            if (stopping_)
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // The tasks catch their own failures; this keeps a stray one from ending the thread.
        try {
            task();
        } catch (...) {
            std::fputs("a task failed with an exception\n", stderr);
        }
    }
}

} // namespace ostrel::server
