#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// Runs a screen's reload whenever the local data it shows has changed, one run at a time: changes
// announced while a run is under way make exactly one more run after it, however many arrive, and
// that run starts no sooner than `spacing` after the previous one ended. So a synchronisation that
// writes a page every few milliseconds costs the screen a few reads, not one per page, and the
// screen still shows the last page within `spacing` of its write. A run that fails keeps what the
// screen showed; the next change tries again.
//
// Given the data's change count, a change announced before a run started is covered by that run
// and reads nothing more: a screen that reads at once after its own write (runNow) is not read
// again when the write's announcement arrives.
class CoalescedReload : public QObject {
    Q_OBJECT
public:
    using Run = std::function<QCoro::Task<void>()>;
    using ChangeCount = std::function<quint64()>;

    static constexpr int defaultSpacingMs = 150;

    explicit CoalescedReload(Run run, QObject* parent = nullptr, int spacingMs = defaultSpacingMs);

    // The count that grows with every change announced (LocalDatabase::productChangeCount).
    void setChangeCount(ChangeCount count) { m_changeCount = std::move(count); }

    // The data changed: runs now, or once more after the run under way; nothing when a run that
    // started after the change has already read it.
    void request();
    // Reads now, after the run under way, and waits for it: for a screen that must show its own
    // write at once. Nothing more when a run that started after the latest change has ended.
    QCoro::Task<void> runNow();
    bool isRunning() const { return m_running; }

signals:
    // After each run, whether it succeeded or not (tests wait for it).
    void ran();

private:
    QCoro::Task<void> runAll();
    // Whether a run started since the count reached `count`.
    bool covers(quint64 count) const;

    Run m_run;
    ChangeCount m_changeCount;
    std::optional<quint64> m_lastRunStartedAt; // the change count when the latest run started
    QTimer m_spacing;
    bool m_running = false;
    bool m_requested = false;
};
