#include "snack_bar.h"

#include <QJSEngine>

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
    text_ = text;
    shown_ = true;
    timer_.start();
    emit changed();
}

void SnackBar::dismiss() {
    timer_.stop();
    if (!shown_)
        return;
    shown_ = false;
    emit changed();
}
