#include "tillora_app_state.h"

#include "services/fire_and_forget.h"

#include <QPointer>

TilloraAppState::TilloraAppState(TokenStore& tokens, Preferences& preferences, ServerConfig config,
                                 QString dataFolder, QObject* parent)
    : QObject(parent), m_preferences(preferences),
      m_api(std::make_unique<ApiClient>(tokens, preferences, std::move(config))),
      m_database(std::make_unique<LocalDatabase>(std::move(dataFolder))) {
    // Queued like every listener of the client: the event comes after the failing request's (or
    // the sign-out's) own step has finished.
    connect(m_api.get(), &ApiClient::sessionEvents, this, &TilloraAppState::onSessionEvent,
            Qt::QueuedConnection);
}

TilloraAppState::~TilloraAppState() {
    // The engine first (its connectivity watch, then its broadcast), then the client; neither is
    // waited for. Then the members go: the engine (a synchronisation under way stops at its next
    // step), the database (its posted statements run, then it is closed) and the client.
    if (m_sync) {
        fireAndForget(m_sync->dispose());
    }
    fireAndForget(m_api->dispose());
}

SyncService* TilloraAppState::sync() {
    if (!m_sync) {
        m_sync = std::make_unique<SyncService>(*m_api, *m_database);
    }
    return m_sync.get();
}

void TilloraAppState::checkAuthentication() {
    fireAndForget(runAuthenticationCheck());
}

QCoro::Task<void> TilloraAppState::runAuthenticationCheck() {
    QPointer<TilloraAppState> self(this);
    const bool signedIn = co_await m_api->isAuthenticated();
    if (self) {
        setAuthenticated(signedIn ? SignedIn : SignedOut);
    }
}

void TilloraAppState::onLoggedIn() {
    setAuthenticated(SignedIn);
}

void TilloraAppState::onSessionEvent(ApiSessionEvent event) {
    switch (event) {
    case ApiSessionEvent::expired:
    case ApiSessionEvent::signedOut:
        // Only a shown shell has a session to end; a 401 on the sign-in screen changes nothing.
        if (m_authenticated == SignedIn) {
            setAuthenticated(SignedOut);
        }
        break;
    }
}

void TilloraAppState::setAuthenticated(AuthState state) {
    if (m_authenticated == state) {
        return;
    }
    m_authenticated = state;
    emit authenticatedChanged();
}
