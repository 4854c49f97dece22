/*
 * Waits for both services, then runs the first sync in the background and turns session expiry and
 * the user's own sign-out into the same logoutRequested signal.
 */
#include "home_shell_state.h"

#include "services/fire_and_forget.h"

HomeShellState::HomeShellState(QObject* parent) : QObject(parent) {}

void HomeShellState::setApi(ApiClient* api) {
    m_api = api;
    emit servicesChanged();
}

void HomeShellState::setSync(SyncService* sync) {
    m_sync = sync;
    emit servicesChanged();
}

void HomeShellState::start() {
    // A call made too early leaves m_started false, so a later one can still do the start-up,
    // once.
    if (m_started || !m_api || !m_sync) {
        return;
    }
    m_started = true;
    // Queued: the event arrives after the failing request's own step has finished.
    connect(m_api, &ApiClient::sessionEvents, this,
            [this](ApiSessionEvent event) {
                if (event == ApiSessionEvent::expired) {
                    emit logoutRequested();
                }
            },
            Qt::QueuedConnection);
    m_sync->start();
    fireAndForget(m_sync->sync());
}

void HomeShellState::signOut() {
    fireAndForget(signOutAsync());
}

QCoro::Task<void> HomeShellState::signOutAsync() {
    QPointer<HomeShellState> self(this);
    co_await m_api->logout();
    // The object may be gone by the time the logout ends.
    if (self) {
        emit logoutRequested();
    }
}
