#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <coroutine>
#include <type_traits>

// Awaits a QFuture and always resumes through the awaiting thread's event loop, even when the
// future has already finished. Futures settled one after another on one thread then resume their
// awaiters in that same order: a job that finished before its caller reached co_await cannot
// overtake an earlier job whose completion is still waiting in the event queue (QCoro's own
// awaiter resumes a finished future at once, so a later read could land before an older one).
// co_await gives the result, or rethrows the exception the future holds.
template <typename T> class InOrderFuture {
public:
    explicit InOrderFuture(QFuture<T> future) : m_future(std::move(future)) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting) {
        // The watcher posts its finished event: for an already finished future at setFuture, else
        // when the future finishes. Either way it queues behind completions posted earlier.
        auto* watcher = new QFutureWatcher<T>();
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, awaiting] {
            watcher->deleteLater();
            awaiting.resume();
        });
        watcher->setFuture(m_future);
    }

    T await_resume() {
        if constexpr (std::is_void_v<T>) {
            m_future.waitForFinished(); // rethrows
        } else {
            return m_future.result(); // rethrows
        }
    }

private:
    QFuture<T> m_future;
};
