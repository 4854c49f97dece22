#pragma once

#include "http_client.h"
#include "server_config.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

class TokenStore;
class Preferences;

class ApiSessionEventNamespace {
    Q_GADGET
public:
    // expired: the server refused the token (a 401 from our host); signedOut: the user signed
    // out.
    enum class ApiSessionEvent { expired, signedOut };
    Q_ENUM(ApiSessionEvent)
};
using ApiSessionEvent = ApiSessionEventNamespace::ApiSessionEvent;

// The program's one gateway to the server: owns the HTTP client, keeps the access token in the
// token store (never in a field: every use reads it afresh), attaches it to requests for the
// server's own host, and announces the end of the session: a 401 from that host (at most once
// between two sign-ins) and every sign-out.
class ApiClient : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the root")
public:
    static constexpr const char* tokenName = "access_token";

    ApiClient(TokenStore& tokens, Preferences& preferences,
              ServerConfig config = ServerConfig::fromBuild(), QObject* parent = nullptr);

    HttpClient& client() { return m_client; }
    const ServerConfig& config() const { return m_client.config(); }

    QCoro::Task<void> login(QString username, QString password);
    // Removes the stored token and announces the sign-out, also when the token store fails to
    // remove it (that failure is then thrown): the user leaves all the same.
    QCoro::Task<void> logout();
    // Whether a usable (well-formed, unexpired) token is stored; never throws. A malformed or
    // expired token is removed.
    QCoro::Task<bool> isAuthenticated();
    // The signed-in user's name as the stored token gives it (for receipts and journals); empty
    // without a token or a name in it. Never throws.
    QCoro::Task<QString> signedInUserName();
    // The signed-in user's role as the stored token gives it; empty like the name. Never throws.
    QCoro::Task<QString> signedInRole();
    // Has the server check an administrator's user name and password for this till (an approval
    // on the spot); the session's token is neither used for them nor replaced. Returns the
    // approver's user name; throws ApiError (403 for wrong credentials or another role, and
    // the transport kinds when out of reach).
    QCoro::Task<QString> approveAsAdministrator(QString username, QString password);
    QCoro::Task<void> dispose();

signals:
    // Listeners connect with Qt::QueuedConnection, so they hear an event after the raising step and
    // a listener attached later hears nothing earlier.
    void sessionEvents(ApiSessionEvent event);

private:
    QCoro::Task<std::optional<QString>> readToken();
    QCoro::Task<void> attachToken(QNetworkRequest& request);
    QCoro::Task<void> onFailure(const ApiError& error, const QUrl& url);

    TokenStore& m_tokens;
    Preferences& m_preferences;
    HttpClient m_client;
    bool m_expiryAnnounced = false;
    bool m_disposed = false;
};
