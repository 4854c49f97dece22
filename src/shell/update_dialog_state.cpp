/*
 * Runs the dialog for one offered update, with the mandatory flag deciding both its wording and
 * whether it can close. remindLater(), dismissed() and a started download all end in close(), each
 * after checking that flag. The download itself is a function handed in by the creator.
 */
#include "update_dialog_state.h"

#include "services/fire_and_forget.h"

#include <QPointer>

UpdateDialogState::UpdateDialogState(AppUpdate update, Downloader downloader, QObject* parent)
    : QObject(parent), m_update(std::move(update)), m_downloader(std::move(downloader)) {}

QString UpdateDialogState::iconName() const {
    return m_update.mandatory ? QStringLiteral("system_update") : QStringLiteral("new_releases");
}

QString UpdateDialogState::title() const {
    return m_update.mandatory ? QStringLiteral("Update required")
                              : QStringLiteral("A new update is available");
}

QString UpdateDialogState::readyText() const {
    return QStringLiteral("Ostrel Retail %1 is ready to install.").arg(m_update.version);
}

void UpdateDialogState::remindLater() {
    if (!m_update.mandatory) {
        close();
    }
}

void UpdateDialogState::dismissed() {
    if (!m_update.mandatory) {
        close();
    }
}

void UpdateDialogState::download() {
    fireAndForget(downloadAsync());
}

QCoro::Task<void> UpdateDialogState::downloadAsync() {
    // One download at a time: a second press while busy is dropped.
    if (m_busy || !m_open) {
        co_return;
    }
    QPointer<UpdateDialogState> self(this);
    setBusy(true);
    bool started = false;
    try {
        started = co_await m_downloader(m_update);
    } catch (...) {
        // Nothing is shown: the user may try again (or, when optional, postpone).
    }
    // The dialog may have been destroyed during the download, so no member is touched before this
    // check.
    if (!self) {
        co_return;
    }
    setBusy(false);
    // A mandatory update keeps its dialog open after the installer has started.
    if (started && !m_update.mandatory) {
        close();
    }
}

void UpdateDialogState::close() {
    // An optional dialog can be postponed while its download runs; the download's own close() then
    // stops here, and closed() is not sent twice.
    if (!m_open) {
        return;
    }
    m_open = false;
    emit openChanged();
    emit closed();
}

void UpdateDialogState::setBusy(bool busy) {
    if (m_busy != busy) {
        m_busy = busy;
        emit busyChanged();
    }
}
