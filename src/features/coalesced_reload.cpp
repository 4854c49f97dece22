/*
 * Two flags and a single-shot timer decide when the reload callback runs. Both request() and
 * runNow() lead to runAll(), which marks the run, awaits the callback, emits ran() and starts the
 * pause. When the pause ends, the timer starts one more run if a request came meanwhile.
 */
#include "coalesced_reload.h"

#include "core/signalled_or_gone.h"
#include "services/fire_and_forget.h"

#include <QPointer>
#include <utility>

CoalescedReload::CoalescedReload(Run run, QObject* parent, int spacingMs)
    : QObject(parent), m_run(std::move(run)) {
    m_spacing.setSingleShot(true);
    m_spacing.setInterval(spacingMs);
    connect(&m_spacing, &QTimer::timeout, this, [this] {
        if (m_requested && !m_running) {
            fireAndForget(runAll());
        }
    });
}

bool CoalescedReload::covers(quint64 count) const {
    return m_changeCount && m_lastRunStartedAt && *m_lastRunStartedAt >= count;
}

void CoalescedReload::request() {
    if (m_changeCount && covers(m_changeCount())) {
        return;
    }
    m_requested = true;
    if (!m_running && !m_spacing.isActive()) {
        fireAndForget(runAll());
    }
}

QCoro::Task<void> CoalescedReload::runNow() {
    QPointer<CoalescedReload> self(this);
    const std::optional<quint64> wanted =
        m_changeCount ? std::optional<quint64>(m_changeCount()) : std::nullopt;
    // A loop, because another waiter on the same ran() may already have begun the next run.
    while (m_running) {
        co_await signalledOrGone(this, &CoalescedReload::ran);
        if (!self) {
            co_return;
        }
    }
    if (wanted && covers(*wanted)) {
        co_return;
    }
    co_await runAll();
}

QCoro::Task<void> CoalescedReload::runAll() {
    QPointer<CoalescedReload> self(this);
    m_running = true;
    m_requested = false;
    if (m_changeCount) {
        // Taken before the read: if the count is 5 here and a change makes it 6, covers(6) stays
        // false and that change is read again.
        m_lastRunStartedAt = m_changeCount();
    }
    try {
        co_await m_run();
    } catch (...) {
        // The screen keeps what it showed; the next change reads again.
    }
    if (!self) {
        co_return;
    }
    // Cleared before ran(), since runNow() tests it on waking.
    m_running = false;
    emit ran();
    // Changes that came during the run are read after the pause, together.
    m_spacing.start();
}
