#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <memory>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <type_traits>

// Waits until `object` emits `signal` or is destroyed, and gives what `take()` returned the moment
// the signal came; nothing when the object went first. The value is taken at once, so the object
// may be gone by the time the waiting coroutine resumes. (QCoro's own signal await resumes
// through the object's event queue, so it would never resume for an object that is gone.)
template <typename T, typename Signal, typename Take>
QCoro::Task<std::optional<std::invoke_result_t<Take&>>> signalledOrGone(T* object, Signal signal,
                                                                        Take take) {
    using Taken = std::optional<std::invoke_result_t<Take&>>;
    auto promise = std::make_shared<QPromise<Taken>>();
    promise->start();
    const QFuture<Taken> done = promise->future();
    auto finish = [promise](Taken taken) {
        if (!promise->future().isFinished()) {
            promise->addResult(std::move(taken));
            promise->finish();
        }
    };
    QObject::connect(object, signal, object, [finish, take]() mutable { finish(take()); });
    QObject::connect(object, &QObject::destroyed, [finish] { finish(std::nullopt); });
    co_return co_await done;
}

// Waits until `object` emits `signal` or is destroyed; true when the signal came.
template <typename T, typename Signal> QCoro::Task<bool> signalledOrGone(T* object, Signal signal) {
    const std::optional<bool> signalled =
        co_await signalledOrGone(object, signal, [] { return true; });
    co_return signalled.has_value();
}
