#pragma once

#include "services/api_client.h"
#include "services/local_database.h"
#include "services/platform/preferences.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

// The step that connects the till to its shop's server: the address, then the certificate check.
// A certificate the system store (or the build's extra CAs) trusts passes at once; a shop's own
// self-signed one shows its SHA-256 fingerprint for the owner to compare with what the server
// printed and confirm. A certificate that differs from the one confirmed before for the address
// is refused and says so. Operations still waiting for another server are announced before the
// till moves; they stay waiting for that server. The outcome is `connected`, for the root.
class ConnectPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The app's client: its trusted CAs are the ones the check uses.
    Q_PROPERTY(ApiClient* api READ api WRITE setApi NOTIFY apiChanged)
    Q_PROPERTY(
        Preferences* preferences READ preferences WRITE setPreferences NOTIFY preferencesChanged)
    Q_PROPERTY(LocalDatabase* database READ database WRITE setDatabase NOTIFY databaseChanged)
    Q_PROPERTY(QString addressText READ addressText WRITE setAddressText NOTIFY addressTextChanged)
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The normalised address being checked, and the fingerprint its certificate has.
    Q_PROPERTY(QString checkedAddress READ checkedAddress NOTIFY stageChanged)
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY stageChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString waitingNotice READ waitingNotice NOTIFY stageChanged)

public:
    enum Stage {
        EnterAddress,       // the address field
        ConfirmCertificate, // a certificate nobody vouches for: compare and confirm
        CertificateChanged, // not the certificate confirmed before for this address: refused
        OperationsWaiting   // operations wait for another server: keep them waiting and go on
    };
    Q_ENUM(Stage)

    static constexpr const char* addressHint =
        "Enter the shop server's address, like https://192.168.1.20:8443";

    explicit ConnectPageState(QObject* parent = nullptr);

    ApiClient* api() const { return m_api; }
    void setApi(ApiClient* api);
    Preferences* preferences() const { return m_preferences; }
    void setPreferences(Preferences* preferences);
    LocalDatabase* database() const { return m_database; }
    void setDatabase(LocalDatabase* database);
    QString addressText() const { return m_addressText; }
    void setAddressText(const QString& text);
    Stage stage() const { return m_stage; }
    bool busy() const { return m_busy; }
    QString checkedAddress() const { return m_checkedAddress; }
    QString fingerprint() const { return m_fingerprint; }
    QString errorText() const { return m_errorText; }
    QString waitingNotice() const { return m_waitingNotice; }

    // Checks the typed address: reaches the server and looks at its certificate.
    Q_INVOKABLE void check();
    QCoro::Task<void> checkAsync();
    // The owner compared the fingerprint with the server's and it matches.
    Q_INVOKABLE void confirmCertificate();
    // Goes on to the new server; the operations for the other one stay waiting for it.
    Q_INVOKABLE void keepWaitingAndConnect();
    // Back to the address field.
    Q_INVOKABLE void back();
    // Shows a stage with given values and no server behind it (the screenshots of the step).
    Q_INVOKABLE void showPreview(ConnectPageState::Stage stage, const QString& address,
                                 const QString& fingerprint, const QString& waitingNotice);

signals:
    void apiChanged();
    void preferencesChanged();
    void databaseChanged();
    void addressTextChanged();
    void stageChanged();
    void busyChanged();
    void errorTextChanged();
    // The address is reached and its certificate trusted; `confirmedFingerprint` is the one the
    // owner confirmed now ("" when the system store vouched for it or it was confirmed before).
    void connected(const QString& address, const QString& confirmedFingerprint);

private:
    QCoro::Task<void> proceed();
    void setStage(Stage stage);
    void setBusy(bool busy);
    void setErrorText(const QString& text);

    QPointer<ApiClient> m_api;
    QPointer<Preferences> m_preferences;
    QPointer<LocalDatabase> m_database;
    QString m_addressText;
    Stage m_stage = EnterAddress;
    bool m_busy = false;
    QString m_checkedAddress;
    QString m_fingerprint;
    QString m_confirmedFingerprint;
    QString m_errorText;
    QString m_waitingNotice;
};
