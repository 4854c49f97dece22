#pragma once

#include "in_order_future.h"
#include "sqlite_connection.h"

#include <QFuture>
#include <QPromise>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <qcoro/qcorotask.h>
#include <thread>
#include <type_traits>

// The one background thread of the local database. Jobs run one at a time, in the order they were
// posted, over one connection that the first job opens (through the opener) and that stays open
// until the worker is destroyed. A job that finds the connection not open (the first one, or one
// after a failed open) opens it itself, so however many jobs arrive while the open runs, they all
// end up on one connection.
class DatabaseWorker {
public:
    using Opener = std::function<std::unique_ptr<SqliteConnection>()>;

    explicit DatabaseWorker(Opener opener);
    // Runs the jobs already posted, then closes the connection.
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker&) = delete;
    DatabaseWorker& operator=(const DatabaseWorker&) = delete;

    // Posts `job(connection)` at once (before the caller's first suspension) and completes on the
    // caller's event loop with its result, or rethrows its exception at co_await. Callers on one
    // thread resume in the order their jobs were posted.
    template <typename Job>
    auto run(Job job) -> QCoro::Task<std::invoke_result_t<Job&, SqliteConnection&>> {
        using Result = std::invoke_result_t<Job&, SqliteConnection&>;
        if constexpr (std::is_void_v<Result>) {
            auto promise = std::make_shared<QPromise<void>>();
            QFuture<void> future = promise->future();
            post([this, promise, job = std::move(job)]() mutable {
                settle(*promise, [&] { job(connection()); });
            });
            co_await InOrderFuture<void>(std::move(future));
        } else {
            // The result travels behind a pointer: QFuture hands out copies, and a product list
            // can be large.
            using Box = std::shared_ptr<Result>;
            auto promise = std::make_shared<QPromise<Box>>();
            QFuture<Box> future = promise->future();
            post([this, promise, job = std::move(job)]() mutable {
                settle(*promise,
                       [&] { promise->addResult(std::make_shared<Result>(job(connection()))); });
            });
            Box box = co_await InOrderFuture<Box>(std::move(future));
            co_return std::move(*box);
        }
    }

private:
    template <typename T, typename Body> static void settle(QPromise<T>& promise, Body body) {
        promise.start();
        try {
            body();
        } catch (...) {
            promise.setException(std::current_exception());
        }
        promise.finish();
    }

    void post(std::function<void()> job);
    void loop();
    // Worker thread only: the open connection, opening it first when needed.
    SqliteConnection& connection();

    Opener m_opener;
    std::unique_ptr<SqliteConnection> m_connection; // worker thread only
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};
