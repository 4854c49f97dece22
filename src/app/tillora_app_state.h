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
// shows the progress indicator, the step that connects the till to its shop's server, the sign-in
// screen or the shell. It follows the client's session events itself: a sign-out or a session the
// server ended returns to the sign-in screen.
//
// The server is the one stored in the preferences, else the build's. The connect step comes first
// when the build names no server, or when the command line or the environment names one that is
// not the stored choice; the sign-in screen opens it too. Changing the server signs the user out;
// the outbox stays (its operations are sent only to the server they were made for).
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
    // The address of the server in use ("" when the build names none and none was chosen).
    Q_PROPERTY(QString serverAddress READ serverAddress NOTIFY serverAddressChanged)
    // What the connect step starts with, and whether it checks that address at once.
    Q_PROPERTY(QString proposedServer READ proposedServer NOTIFY authenticatedChanged)
    Q_PROPERTY(bool checksProposedServer READ checksProposedServer NOTIFY authenticatedChanged)
    // The shell's area shown first after sign-in (its place in the navigation; 0, the dashboard,
    // unless the command line asked for the Sell area).
    Q_PROPERTY(int firstArea READ firstArea CONSTANT)
public:
    enum AuthState { Undecided, SignedIn, SignedOut, ChoosingServer };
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

    QString serverAddress() const { return m_api->config().address(); }
    QString proposedServer() const { return m_proposedServer; }
    bool checksProposedServer() const { return m_checksProposedServer; }
    int firstArea() const { return m_firstArea; }
    // Set before the root's QML is loaded.
    void setFirstArea(int area) { m_firstArea = area; }

    // The address the command line or the environment named (normalised); the connect step
    // checks it first unless it is already the server in use.
    void requestServer(const QString& address);

    Q_INVOKABLE void checkAuthentication();
    Q_INVOKABLE void onLoggedIn();
    // Opens the connect step for another server (from the sign-in screen).
    Q_INVOKABLE void chooseServer();
    // Leaves the connect step without a change (when there is a server to go back to).
    Q_INVOKABLE void keepServer();
    // The connect step's outcome: `address` reached, its certificate trusted by the system store
    // or confirmed by the owner (`confirmedFingerprint`, empty when not asked).
    Q_INVOKABLE void useServer(const QString& address, const QString& confirmedFingerprint);
    QCoro::Task<void> useServerAsync(const QString& address, const QString& confirmedFingerprint);

signals:
    void authenticatedChanged();
    void serverAddressChanged();

private:
    QCoro::Task<void> runAuthenticationCheck();
    void setAuthenticated(AuthState state);
    void onSessionEvent(ApiSessionEvent event);

    Preferences& m_preferences;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<LocalDatabase> m_database;
    std::unique_ptr<SyncService> m_sync;
    AuthState m_authenticated = Undecided;
    QString m_proposedServer;
    int m_firstArea = 0;
    bool m_checksProposedServer = false;
};
