/*
 * Keeps the user's session with the server by way of a stored token. Two interceptors on the HTTP
 * client tie it to the requests: one reads the token and adds it as a header, the other reacts to
 * failures and ends the session on a 401. Signing in writes the token, signing out removes it, and
 * the queries about the user read it from the store and decode it without asking the server. Since
 * each co_await may resume after this object is gone, code that goes on to use members checks a
 * QPointer first.
 */
#include "api_client.h"

#include "json_reply.h"
#include "jwt_expiry.h"
#include "platform/preferences.h"
#include "platform/token_store.h"

#include <QNetworkRequest>
#include <QPointer>
#include <exception>

namespace {
// Work still under way when the client goes away (the program is closing) ends with this.
[[noreturn]] void failClosed() {
    throw ApiError::connectionClosed();
}
} // namespace

ApiClient::ApiClient(TokenStore& tokens, Preferences& preferences, ServerConfig config,
                     QObject* parent)
    : QObject(parent), m_tokens(tokens), m_preferences(preferences),
      m_client(std::move(config), this) {
    m_client.setRequestInterceptor(
        [this](QNetworkRequest& request) { return attachToken(request); });
    m_client.setErrorInterceptor(
        [this](const ApiError& error, const QUrl& url) { return onFailure(error, url); });
}

QCoro::Task<std::optional<QString>> ApiClient::readToken() {
    const QString name = QString::fromLatin1(tokenName);
    // The guard lives in the coroutine's own frame, so it can still be tested after the client is
    // destroyed, when touching a member would not be valid.
    QPointer<ApiClient> self(this);
    std::optional<QString> token = co_await m_tokens.read(name);
    if (!self) {
        failClosed();
    }
    if (token) {
        co_return token;
    }
    // A token kept in the preferences by an older build moves into the token store once.
    const std::optional<QString> legacy = m_preferences.text(name);
    if (!legacy) {
        co_return std::nullopt;
    }
    // The write comes before the removal: if it throws, the old copy stays in the preferences and
    // the next read tries the move again.
    co_await m_tokens.write(name, *legacy);
    if (!self) {
        failClosed();
    }
    m_preferences.remove(name);
    co_return legacy;
}

QCoro::Task<void> ApiClient::attachToken(QNetworkRequest& request) {
    QPointer<ApiClient> self(this);
    const std::optional<QString> token = co_await readToken();
    if (!self) {
        failClosed();
    }
    // The token is for the server alone; an address elsewhere (a download mirror) never sees it.
    if (token && m_client.isServerUrl(request.url())) {
        // Without a stored token the request goes out with no such header, as a first sign-in
        // must.
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
}

QCoro::Task<void> ApiClient::onFailure(const ApiError& error, const QUrl& url) {
    // Only our server's 401 speaks of our session: the token never goes anywhere else, so a 401
    // from another host (a download mirror) fails that request alone.
    if (error.status() != 401 || !m_client.isServerUrl(url)) {
        co_return;
    }
    // Needed because removing the token suspends; the members below may be touched only if the
    // client still exists on resumption.
    QPointer<ApiClient> self(this);
    try {
        co_await m_tokens.remove(QString::fromLatin1(tokenName));
    } catch (const TokenStoreError&) {
        // The caller's request fails with its own error either way.
    }
    if (self && !m_expiryAnnounced) {
        // Set before the signal, so several requests refused together raise one event: of three
        // 401s the first announces and the other two find the flag set. A completed login clears
        // it.
        m_expiryAnnounced = true;
        if (!m_disposed) {
            emit sessionEvents(ApiSessionEvent::expired);
        }
    }
}

QCoro::Task<void> ApiClient::login(QString username, QString password) {
    nlohmann::ordered_json body;
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    QPointer<ApiClient> self(this);
    const HttpResponse response = co_await m_client.post(QStringLiteral("/auth/login"), body);
    if (!self) {
        failClosed();
    }
    const auto& token = jsonreply::requireKey(jsonreply::requireObject(response), "access_token",
                                              nlohmann::ordered_json::value_t::string);
    // Reached only when the reply is an object with a string token; otherwise the call throws and
    // the token stored before stays as it was.
    co_await m_tokens.write(QString::fromLatin1(tokenName),
                            QString::fromStdString(token.get<std::string>()));
    if (self) {
        // Cleared only once the new token is stored, so a failed sign-in does not cause a second
        // announcement for the session that already ended.
        m_expiryAnnounced = false;
    }
}

QCoro::Task<void> ApiClient::logout() {
    QPointer<ApiClient> self(this);
    // Holds the store's failure so that the sign-out is announced first and the exception is
    // thrown to the caller afterwards.
    std::exception_ptr failure;
    try {
        co_await m_tokens.remove(QString::fromLatin1(tokenName));
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && !m_disposed) {
        emit sessionEvents(ApiSessionEvent::signedOut);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<QString> ApiClient::signedInUserName() {
    try {
        const std::optional<QString> token = co_await readToken();
        co_return token ? jwtUserName(*token).value_or(QString()) : QString();
    } catch (...) {
        // Also catches the closing error that readToken throws when the client goes away, so
        // callers see an empty name instead of an exception.
        co_return QString();
    }
}

QCoro::Task<QString> ApiClient::signedInRole() {
    try {
        const std::optional<QString> token = co_await readToken();
        co_return token ? jwtRole(*token).value_or(QString()) : QString();
    } catch (...) {
        co_return QString();
    }
}

QCoro::Task<QString> ApiClient::approveAsAdministrator(QString username, QString password) {
    nlohmann::ordered_json body;
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    const HttpResponse response = co_await m_client.post(QStringLiteral("/auth/approve"), body);
    const auto& name = jsonreply::requireKey(jsonreply::requireObject(response), "username",
                                             nlohmann::ordered_json::value_t::string);
    co_return QString::fromStdString(name.get<std::string>());
}

QCoro::Task<bool> ApiClient::isAuthenticated() {
    try {
        QPointer<ApiClient> self(this);
        const std::optional<QString> token = co_await readToken();
        if (!token || !self) {
            co_return false;
        }
        const std::optional<QDateTime> expiry = jwtExpiry(*token);
        // A token without a readable expiry fails this test just like one past its time, and both
        // fall through to the removal. An expiry equal to the current time already counts as
        // expired.
        if (expiry && QDateTime::currentDateTimeUtc() < *expiry) {
            co_return true;
        }
        co_await m_tokens.remove(QString::fromLatin1(tokenName));
    } catch (const std::exception&) {
        // Any problem means nobody is signed in.
    }
    co_return false;
}

QCoro::Task<void> ApiClient::dispose() {
    // The flag silences later emissions even for listeners that connect after this point; the
    // disconnect drops those connected now.
    m_disposed = true;
    disconnect(this, &ApiClient::sessionEvents, nullptr, nullptr);
    co_return;
}
