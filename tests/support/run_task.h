#pragma once

#include <exception>
#include <qcoro/qcorotask.h>
#include <utility>

// Waits for a coroutine in a test, running the event loop, and rethrows its failure here.
// (QCoro::waitFor never returns for a task that throws, so the failure is caught inside.)
template <typename T> T runTask(QCoro::Task<T> task) {
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr& out) -> QCoro::Task<void> {
            try {
                co_await std::move(t);
            } catch (...) {
                out = std::current_exception();
            }
        }(std::move(task), failure));
        if (failure) {
            std::rethrow_exception(failure);
        }
    } else {
        std::optional<T> result;
        QCoro::waitFor([](QCoro::Task<T> t, std::optional<T>& value,
                          std::exception_ptr& out) -> QCoro::Task<void> {
            try {
                value.emplace(co_await std::move(t));
            } catch (...) {
                out = std::current_exception();
            }
        }(std::move(task), result, failure));
        if (failure) {
            std::rethrow_exception(failure);
        }
        return std::move(*result);
    }
}
