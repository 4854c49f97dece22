/*
 * Limits how long a request may spend connecting by aborting its reply through a single-shot
 * timer.
 */
#include "connection_timer.h"

#include <QNetworkReply>

ConnectionTimer::ConnectionTimer(QNetworkReply* reply, std::chrono::milliseconds timeout) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(timeout);
    connect(&m_timer, &QTimer::timeout, reply, [this, reply] {
        // Set before the abort, which emits finished(), so handlers of that signal already see the
        // time-out.
        m_timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] {
        // A repeated connecting signal does not extend a running limit.
        if (!m_timer.isActive()) {
            m_timer.start();
        }
    });
    connect(reply, &QNetworkReply::encrypted, &m_timer, &QTimer::stop);
    connect(reply, &QNetworkReply::requestSent, &m_timer, &QTimer::stop);
    connect(reply, &QNetworkReply::metaDataChanged, &m_timer, &QTimer::stop);
}
