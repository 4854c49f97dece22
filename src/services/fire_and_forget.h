#pragma once

#include <qcoro/qcorotask.h>
#include <utility>

// Lets an asynchronous operation run on without anyone waiting for it. Its failure is swallowed:
// the caller chose not to hear about it (an unawaited task would drop it silently anyway).
template <typename T> void fireAndForget(QCoro::Task<T> task) {
    [](QCoro::Task<T> running) -> QCoro::Task<void> {
        try {
            co_await std::move(running);
        } catch (...) {
        }
    }(std::move(task));
}
