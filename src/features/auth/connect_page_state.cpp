/*
 * Checks the typed server address, then its certificate, then the operations waiting for other
 * servers, and ends by emitting `connected`; nothing here stores the new server. `checkAsync`
 * probes the address and either goes on to `proceed` or stops at a certificate stage, from which
 * `confirmCertificate` resumes. `proceed` may stop once more, until `keepWaitingAndConnect` is
 * called. The address and fingerprint kept between these steps are what `connected` finally
 * carries, and the busy flag keeps a second check from starting meanwhile.
 */
#include "connect_page_state.h"

#include "services/fire_and_forget.h"
#include "services/server_choice.h"
#include "services/server_probe.h"

namespace {

// "2 sales or stock changes wait for https://a:8443. …": what a move leaves behind, per server.
QString waitingText(const std::vector<ServerBacklog>& backlogs) {
    // One sentence per server, then a single closing one for all of them: two backlogs give three
    // sentences. `proceed` calls this only with a non-empty list, since an empty one would leave
    // just the closing sentence.
    QStringList lines;
    for (const ServerBacklog& backlog : backlogs) {
        lines.append((backlog.count == 1 ? QStringLiteral("%1 sale or stock change waits for %2.")
                                         : QStringLiteral("%1 sales or stock changes wait for %2."))
                         .arg(backlog.count)
                         .arg(backlog.address));
    }
    lines.append(QStringLiteral("They stay waiting on this till and are sent only when it is "
                                "pointed back there."));
    return lines.join(QLatin1Char(' '));
}

} // namespace

ConnectPageState::ConnectPageState(QObject* parent) : QObject(parent) {}

void ConnectPageState::setApi(ApiClient* api) {
    if (m_api != api) {
        m_api = api;
        emit apiChanged();
    }
}

void ConnectPageState::setPreferences(Preferences* preferences) {
    if (m_preferences != preferences) {
        m_preferences = preferences;
        emit preferencesChanged();
    }
}

void ConnectPageState::setDatabase(LocalDatabase* database) {
    if (m_database != database) {
        m_database = database;
        emit databaseChanged();
    }
}

void ConnectPageState::setAddressText(const QString& text) {
    if (m_addressText != text) {
        m_addressText = text;
        emit addressTextChanged();
    }
}

void ConnectPageState::check() {
    fireAndForget(checkAsync());
}

QCoro::Task<void> ConnectPageState::checkAsync() {
    if (m_busy) {
        co_return;
    }
    // Validated before the services are looked at, so a malformed address shows the hint even when
    // no client or preferences are set.
    const std::optional<QString> address = ServerConfig::normalizedAddress(m_addressText);
    if (!address) {
        setErrorText(QString::fromLatin1(addressHint));
        co_return;
    }
    if (!m_preferences || !m_api) {
        co_return;
    }
    // The page can be destroyed while the probe is suspended, so members are touched after the
    // await only once `self` is known to be alive.
    QPointer<ConnectPageState> self(this);
    setErrorText(QString());
    setBusy(true);
    const ServerChoice choice(*m_preferences);
    // Tells the two certificate stages apart later: an untrusted certificate counts as changed
    // when this address already had a pin, and as new otherwise.
    const bool confirmedBefore = choice.pinFor(*address).has_value();
    const ServerProbeResult result =
        co_await probeServer(choice.configFor(*address, m_api->config()));
    if (!self) {
        co_return;
    }
    setBusy(false);
    m_checkedAddress = *address;
    // Drops a confirmation left from an earlier check, so a fingerprint confirmed for one address
    // is never reported with another.
    m_confirmedFingerprint.clear();
    switch (result.outcome) {
    case ServerProbeResult::Outcome::reached:
        m_fingerprint.clear();
        co_await proceed();
        break;
    case ServerProbeResult::Outcome::untrusted:
        // Set before `setStage`, because `stageChanged` is also the notify signal of the
        // fingerprint and the checked address.
        m_fingerprint = result.fingerprint;
        setStage(confirmedBefore ? CertificateChanged : ConfirmCertificate);
        break;
    case ServerProbeResult::Outcome::unreachable:
        // The stage stays as it is; only the error text tells of the failure.
        setErrorText(QStringLiteral("Could not reach %1: %2").arg(*address, result.message));
        break;
    }
}

void ConnectPageState::confirmCertificate() {
    if (m_busy || (m_stage != ConfirmCertificate && m_stage != CertificateChanged)) {
        return;
    }
    m_confirmedFingerprint = m_fingerprint;
    fireAndForget(proceed());
}

// Reached from a successful probe or from the owner's confirmation, with `m_checkedAddress`
// already set. Without a database there is no backlog to announce and `connected` follows at once.
QCoro::Task<void> ConnectPageState::proceed() {
    std::vector<ServerBacklog> elsewhere;
    if (m_database) {
        QPointer<ConnectPageState> self(this);
        setBusy(true);
        elsewhere = co_await m_database->backlogsElsewhere(m_checkedAddress);
        if (!self) {
            co_return;
        }
        setBusy(false);
    }
    if (!elsewhere.empty()) {
        m_waitingNotice = waitingText(elsewhere);
        setStage(OperationsWaiting);
        co_return;
    }
    emit connected(m_checkedAddress, m_confirmedFingerprint);
}

void ConnectPageState::keepWaitingAndConnect() {
    if (m_stage == OperationsWaiting && !m_busy) {
        emit connected(m_checkedAddress, m_confirmedFingerprint);
    }
}

void ConnectPageState::back() {
    m_fingerprint.clear();
    m_confirmedFingerprint.clear();
    m_waitingNotice.clear();
    // The typed address is kept, so the owner can correct it instead of entering it again.
    setStage(EnterAddress);
}

void ConnectPageState::showPreview(Stage stage, const QString& address, const QString& fingerprint,
                                   const QString& waitingNotice) {
    m_checkedAddress = address;
    m_fingerprint = fingerprint;
    m_waitingNotice = waitingNotice;
    setStage(stage);
}

void ConnectPageState::setStage(Stage stage) {
    m_stage = stage;
    emit stageChanged(); // also when the stage stays: the address or fingerprint may have changed
}

void ConnectPageState::setBusy(bool busy) {
    if (m_busy != busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

void ConnectPageState::setErrorText(const QString& text) {
    if (m_errorText != text) {
        m_errorText = text;
        emit errorTextChanged();
    }
}
