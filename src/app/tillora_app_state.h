#pragma once

#include "services/api_client.h"
#include "services/local_database.h"
#include "services/platform/preferences.h"
#include "services/sync_service.h"

#include <QObject>
#include <memory>
#include <qqmlintegration.h>

class TokenStore;

// The root's state: owns the program's three long-lived services and decides whether the window
// shows the progress indicator, the sign-in screen or the shell. It follows the client's session
// events itself: a sign-out or a session the server ended returns to the sign-in screen.
class TilloraAppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by main")
    Q_PROPERTY(AuthState authenticated READ authenticated NOTIFY authenticatedChanged)
    Q_PROPERTY(ApiClient* api READ api CONSTANT)
    Q_PROPERTY(LocalDatabase* database READ database CONSTANT)
    Q_PROPERTY(SyncService* sync READ sync CONSTANT)
    // The per-user preferences store, for the shell's welcome tour.
    Q_PROPERTY(Preferences* preferences READ preferences CONSTANT)
public:
    enum AuthState { Undecided, SignedIn, SignedOut };
    Q_ENUM(AuthState)

    // The database lives in `dataFolder`; an empty folder means the per-user application data
    // folder.
    TilloraAppState(TokenStore& tokens, Preferences& preferences, ServerConfig config,
                    QString dataFolder = {}, QObject* parent = nullptr);
    ~TilloraAppState() override;

    AuthState authenticated() const { return m_authenticated; }
    ApiClient* api() const { return m_api.get(); }
    LocalDatabase* database() const { return m_database.get(); }
    Preferences* preferences() const { return &m_preferences; }
    // Created on first use (when the shell is first shown).
    SyncService* sync();

    Q_INVOKABLE void checkAuthentication();
    Q_INVOKABLE void onLoggedIn();

signals:
    void authenticatedChanged();

private:
    QCoro::Task<void> runAuthenticationCheck();
    void setAuthenticated(AuthState state);
    void onSessionEvent(ApiSessionEvent event);

    Preferences& m_preferences;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<LocalDatabase> m_database;
    std::unique_ptr<SyncService> m_sync;
    AuthState m_authenticated = Undecided;
};
