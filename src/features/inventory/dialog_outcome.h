#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <memory>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

// Waits until a dialog's state closes and gives what it was confirmed with; nothing when it was
// cancelled or destroyed first. The outcome is copied the moment the dialog closes, so the dialog
// may be gone by the time the waiting coroutine resumes. `Dialog` has a closed() signal and an
// outcome() that is set when confirmed.
template <typename Dialog>
QCoro::Task<std::optional<typename Dialog::Outcome>> outcomeOf(Dialog* dialog) {
    using Outcome = std::optional<typename Dialog::Outcome>;
    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->start();
    const QFuture<Outcome> done = promise->future();
    auto finish = [promise](Outcome outcome) {
        if (!promise->future().isFinished()) {
            promise->addResult(std::move(outcome));
            promise->finish();
        }
    };
    QObject::connect(dialog, &Dialog::closed, dialog,
                     [dialog, finish] { finish(dialog->outcome()); });
    QObject::connect(dialog, &QObject::destroyed, [finish] { finish(std::nullopt); });
    co_return co_await done;
}
