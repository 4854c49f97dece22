#include "tillora_app_state.h"

#include "services/fire_and_forget.h"
#include "services/server_choice.h"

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
        // Before any sale: what the till queues from now on is filed under this server.
        if (m_api->config().hasAddress()) {
            fireAndForget(m_database->setServerAddress(serverAddress()));
        }
    }
    return m_sync.get();
}

void TilloraAppState::requestServer(const QString& address) {
    if (address != serverAddress()) {
        m_proposedServer = address;
        m_checksProposedServer = true;
    }
}

void TilloraAppState::checkAuthentication() {
    if (!m_proposedServer.isEmpty() || !m_api->config().hasAddress()) {
        setAuthenticated(ChoosingServer);
        return;
    }
    fireAndForget(runAuthenticationCheck());
}

void TilloraAppState::chooseServer() {
    m_proposedServer = serverAddress();
    m_checksProposedServer = false;
    setAuthenticated(ChoosingServer);
}

void TilloraAppState::keepServer() {
    if (m_authenticated == ChoosingServer && m_api->config().hasAddress()) {
        m_proposedServer.clear();
        fireAndForget(runAuthenticationCheck());
    }
}

void TilloraAppState::useServer(const QString& address, const QString& confirmedFingerprint) {
    fireAndForget(useServerAsync(address, confirmedFingerprint));
}

QCoro::Task<void> TilloraAppState::useServerAsync(const QString& address,
                                                  const QString& confirmedFingerprint) {
    const std::optional<QString> normalized = ServerConfig::normalizedAddress(address);
    if (!normalized || m_authenticated != ChoosingServer) {
        co_return;
    }
    ServerChoice choice(m_preferences);
    choice.store(*normalized, confirmedFingerprint);
    const QString previous = serverAddress();
    const bool moved = *normalized != previous;
    m_api->client().setConfig(choice.configFor(*normalized, m_api->config()));
    m_proposedServer.clear();
    setAuthenticated(Undecided);
    if (moved) {
        emit serverAddressChanged();
        QPointer<TilloraAppState> self(this);
        try {
            // The outbox stays: what waits is kept for the server it was made for.
            if (!previous.isEmpty()) {
                co_await m_database->setServerAddress(previous);
            }
            if (self) {
                co_await m_database->setServerAddress(*normalized);
            }
        } catch (const std::exception&) {
            // The database failed; it fails the next sale too, which says so.
        }
        if (!self) {
            co_return;
        }
        // The token is the old server's: it leaves with the old address.
        try {
            co_await m_api->logout();
        } catch (const std::exception&) {
            // The token store failed to remove it; the sign-in screen follows all the same, and
            // the new server refuses the old token at its first use.
        }
        if (self) {
            setAuthenticated(SignedOut);
        }
        co_return;
    }
    co_await runAuthenticationCheck();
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
