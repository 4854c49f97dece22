#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

// Waits until `object` emits `signal` or is destroyed. (QCoro's own signal await resumes through
// the object's event queue, so it would never resume for an object that is gone.)
template <typename T, typename Signal> QCoro::Task<void> signalledOrGone(T* object, Signal signal) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QFuture<void> done = promise->future();
    auto finish = [promise] {
        if (!promise->future().isFinished()) {
            promise->finish();
        }
    };
    QObject::connect(object, signal, finish);
    QObject::connect(object, &QObject::destroyed, finish);
    co_await done;
}
