/*
 * Holds the one message on display, which a new show replaces rather than queues. Showing restarts
 * a single-shot timer whose timeout calls dismiss, and triggering the action dismisses too. The
 * changed signal tells listeners to read the state again.
 */
#include "snack_bar.h"

#include <QJSEngine>
#include <utility>

SnackBar::SnackBar(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(durationMs);
    connect(&timer_, &QTimer::timeout, this, &SnackBar::dismiss);
}

SnackBar* SnackBar::instance() {
    static SnackBar* const bar = new SnackBar;
    return bar;
}

SnackBar* SnackBar::create(QQmlEngine*, QJSEngine*) {
    SnackBar* bar = instance();
    // Shared by every engine of the process; no engine may delete it.
    QJSEngine::setObjectOwnership(bar, QJSEngine::CppOwnership);
    return bar;
}

void SnackBar::show(const QString& text) {
    show(text, {}, {});
}

void SnackBar::show(const QString& text, const QString& actionText, std::function<void()> action) {
    text_ = text;
    shown_ = true;
    const bool withAction = action && !actionText.isEmpty();
    actionText_ = withAction ? actionText : QString();
    action_ = withAction ? std::move(action) : std::function<void()>();
    timer_.start(withAction ? withActionDurationMs : durationMs);
    emit changed();
}

void SnackBar::triggerAction() {
    // Taken out first because dismiss() clears action_, and run last so that a message shown by
    // the action itself is not dismissed at once.
    std::function<void()> action = std::exchange(action_, {});
    dismiss();
    if (action) {
        action();
    }
}

void SnackBar::dismiss() {
    timer_.stop();
    if (!shown_)
        return;
    shown_ = false;
    action_ = {};
    emit changed();
}
