#pragma once

#include "features/auth/login_entries.h"
#include "features/legal_links.h"
#include "services/api_client.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlintegration.h>

// The sign-in screen's state: the typed texts, busy flag, password visibility and error text, the
// sign-in attempt, the legal links, and the layout decisions the view binds to.
class LoginPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ApiClient* api READ api WRITE setApi NOTIFY apiChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool passwordVisible READ passwordVisible WRITE setPasswordVisible NOTIFY
                   passwordVisibleChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QList<LoginFeature> features READ features CONSTANT)
    Q_PROPERTY(QList<LoginPlatformNote> platformNotes READ platformNotes CONSTANT)
    // The address of the server the till signs in to.
    Q_PROPERTY(QString serverAddress READ serverAddress NOTIFY apiChanged)

public:
    static constexpr const char* failureMessage =
        "Could not sign in. Check your details and connection.";
    // Layout breakpoints, in logical pixels.
    static constexpr double wideFromWidth = 900;
    static constexpr double fullPanelFromHeight = 760;
    static constexpr double twoColumnsFromWidth = 330;

    explicit LoginPageState(QObject* parent = nullptr);

    ApiClient* api() const { return m_api; }
    void setApi(ApiClient* api);
    QString username() const { return m_username; }
    void setUsername(const QString& username);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    bool busy() const { return m_busy; }
    bool passwordVisible() const { return m_passwordVisible; }
    void setPasswordVisible(bool visible);
    QString errorText() const { return m_errorText; }
    QList<LoginFeature> features() const;
    QList<LoginPlatformNote> platformNotes() const;
    QString serverAddress() const { return m_api ? m_api->config().address() : QString(); }

    // Starts a sign-in attempt (also while one is under way); its outcome arrives as loggedIn() or
    // as the error text.
    Q_INVOKABLE void submit();
    QCoro::Task<void> submitAsync();

    // Asks the root for the step that connects the till to another server.
    Q_INVOKABLE void changeServer() { emit changeServerRequested(); }
    Q_INVOKABLE void togglePasswordVisible() { setPasswordVisible(!m_passwordVisible); }
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openDeleteAccount();
    QUrl legalUrl(LegalPage page) const;
    // Replaces the system browser, for tests.
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    // Wide layout (feature panel beside the form) from 900 pixels of width.
    Q_INVOKABLE bool isWideLayout(double width) const { return width >= wideFromWidth; }
    // The feature panel's compact variant below 760 pixels of height.
    Q_INVOKABLE bool isCompactPanel(double height) const { return height < fullPanelFromHeight; }
    // Feature cards of the narrow layout: two per row from a 330-pixel column.
    Q_INVOKABLE int featureColumns(double columnWidth) const {
        return columnWidth >= twoColumnsFromWidth ? 2 : 1;
    }

signals:
    void apiChanged();
    void usernameChanged();
    void passwordChanged();
    void busyChanged();
    void passwordVisibleChanged();
    void errorTextChanged();
    void loggedIn();
    void changeServerRequested();

private:
    void setBusy(bool busy);
    void setErrorText(const QString& text);
    void openLegal(LegalPage page);

    QPointer<ApiClient> m_api;
    QString m_username;
    QString m_password;
    bool m_busy = false;
    bool m_passwordVisible = false;
    QString m_errorText;
    UrlOpener m_opener = openInSystemBrowser;
};
