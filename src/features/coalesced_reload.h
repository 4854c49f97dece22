#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <qcoro/qcorotask.h>

// Runs a screen's reload whenever the local data it shows has changed, one run at a time: changes
// announced while a run is under way make exactly one more run after it, however many arrive, and
// that run starts no sooner than `spacing` after the previous one ended. So a synchronisation that
// writes a page every few milliseconds costs the screen a few reads, not one per page, and the
// screen still shows the last page within `spacing` of its write. A run that fails keeps what the
// screen showed; the next change tries again.
class CoalescedReload : public QObject {
    Q_OBJECT
public:
    using Run = std::function<QCoro::Task<void>()>;

    static constexpr int defaultSpacingMs = 150;

    explicit CoalescedReload(Run run, QObject* parent = nullptr, int spacingMs = defaultSpacingMs);

    // The data changed: runs now, or once more after the run under way.
    void request();
    bool isRunning() const { return m_running; }

signals:
    // After each run, whether it succeeded or not (tests wait for it).
    void ran();

private:
    QCoro::Task<void> runAll();

    Run m_run;
    QTimer m_spacing;
    bool m_running = false;
    bool m_requested = false;
};
