/*
 * Runs the sign-in screen: holds what the user typed, sends it through the client and turns the
 * outcome into `loggedIn` or an error text. `submit` starts the coroutine `submitAsync`, which has
 * to allow for the screen being deleted both during the request and while `loggedIn` is handled.
 * The feature and note lists are converted from constant tables, and the legal links follow the
 * server in use.
 */
#include "login_page_state.h"

#include "features/auth/app_features.h"
#include "services/fire_and_forget.h"

#include <stdexcept>

LoginPageState::LoginPageState(QObject* parent) : QObject(parent) {}

void LoginPageState::setApi(ApiClient* api) {
    if (m_api != api) {
        m_api = api;
        // Also the notify signal of `serverAddress`, which is read from this client.
        emit apiChanged();
    }
}

void LoginPageState::setUsername(const QString& username) {
    if (m_username != username) {
        m_username = username;
        emit usernameChanged();
    }
}

void LoginPageState::setPassword(const QString& password) {
    if (m_password != password) {
        m_password = password;
        emit passwordChanged();
    }
}

void LoginPageState::setPasswordVisible(bool visible) {
    if (m_passwordVisible != visible) {
        m_passwordVisible = visible;
        emit passwordVisibleChanged();
    }
}

QList<LoginFeature> LoginPageState::features() const {
    QList<LoginFeature> list;
    for (const AppFeature& feature : appFeatures) {
        list.append({QString::fromUtf8(feature.title), QString::fromUtf8(feature.description),
                     QString::fromUtf8(feature.icon)});
    }
    return list;
}

QList<LoginPlatformNote> LoginPageState::platformNotes() const {
    QList<LoginPlatformNote> list;
    // The leading `::` is needed: inside this method the plain name means the member function, not
    // the global table.
    for (const PlatformNote& note : ::platformNotes) {
        list.append({QString::fromUtf8(note.text), QString::fromUtf8(note.icon)});
    }
    return list;
}

void LoginPageState::submit() {
    fireAndForget(submitAsync());
}

QCoro::Task<void> LoginPageState::submitAsync() {
    QPointer<LoginPageState> self(this);
    setBusy(true);
    setErrorText(QString());
    bool signedIn = false;
    // The general message stands for every failure, a missing client included, unless the handler
    // for a refused certificate replaces it.
    QString failure = QString::fromLatin1(failureMessage);
    try {
        if (!m_api)
            throw std::runtime_error("no server access");
        // The user name loses surrounding blanks; the password is sent exactly as typed.
        co_await m_api->login(m_username.trimmed(), m_password);
        signedIn = true;
    } catch (const ApiError& error) {
        // A refused certificate is no matter of the user's details: say what it is.
        if (error.refusesCertificate()) {
            failure = QString::fromStdString(error.what());
        }
    } catch (const std::exception&) {
    }
    // The outcome is kept in locals up to here, so nothing of the screen is touched if it went
    // away during the request.
    if (!self)
        co_return;
    if (signedIn)
        emit loggedIn(); // the root may delete this screen right here
    else
        setErrorText(failure);
    // Checked a second time because a slot connected to `loggedIn` may have deleted the screen.
    if (self)
        setBusy(false);
}

QUrl LoginPageState::legalUrl(LegalPage page) const {
    // With no client set, the links are built from the build's own configuration, so they can be
    // opened before a server is in use.
    return legalPageUrl(m_api ? m_api->config() : ServerConfig::fromBuild(), page);
}

void LoginPageState::openPrivacyPolicy() {
    openLegal(LegalPage::privacyPolicy);
}

void LoginPageState::openDeleteAccount() {
    openLegal(LegalPage::deleteAccount);
}

void LoginPageState::openLegal(LegalPage page) {
    fireAndForget(openLegalLink(this, legalUrl(page), m_opener));
}

void LoginPageState::setBusy(bool busy) {
    if (m_busy != busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

void LoginPageState::setErrorText(const QString& text) {
    if (m_errorText != text) {
        m_errorText = text;
        emit errorTextChanged();
    }
}
