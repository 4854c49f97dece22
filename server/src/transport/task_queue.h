#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ostrel::server {

// A fixed set of threads taking tasks from one queue. `capacity` bounds the tasks waiting (not
// counting the running ones); push() refuses a task beyond it.
class TaskQueue {
public:
    TaskQueue(int threads, std::size_t capacity);
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    bool push(std::function<void()> task);
    // Lets the running tasks finish and drops the waiting ones.
    void shutdown();

private:
    void work();

    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace ostrel::server
