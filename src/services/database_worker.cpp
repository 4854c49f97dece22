/*
 * Hands jobs from the posting threads to one worker thread through a queue guarded by a mutex; the
 * connection stays outside that lock because only the worker touches it.
 */
#include "database_worker.h"

// The thread is the last member declared, so the loop starts only once the queue, mutex and flag
// exist.
DatabaseWorker::DatabaseWorker(Opener opener)
    : m_opener(std::move(opener)), m_thread([this] { loop(); }) {}

DatabaseWorker::~DatabaseWorker() {
    {
        // Without the lock, the worker could test its condition, miss the flag and sleep through
        // the notify, and join would hang.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void DatabaseWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DatabaseWorker::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                break; // stopping, and every posted job has run
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs with the mutex released, so posting does not wait for a long job.
        job();
    }
    m_connection.reset();
}

SqliteConnection& DatabaseWorker::connection() {
    if (!m_connection) {
        m_connection = m_opener();
    }
    return *m_connection;
}
