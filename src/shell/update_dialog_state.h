#pragma once

#include "services/app_update_service.h"

#include <QObject>
#include <QString>
#include <functional>
#include <qqmlintegration.h>

// The update dialog's state: its texts for one offered update, the download, and when it closes.
// An optional update closes by "Remind me later", by the view's own closing (a click outside,
// Escape) or after a started download; a mandatory one never closes.
class UpdateDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell for each offered update")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool mandatory READ mandatory CONSTANT)
    Q_PROPERTY(QString iconName READ iconName CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString readyText READ readyText CONSTANT)
    Q_PROPERTY(bool showReleaseNotes READ showReleaseNotes CONSTANT)
    Q_PROPERTY(QString releaseNotes READ releaseNotes CONSTANT)

public:
    // Downloads, verifies and starts the installer (AppUpdateService::openDownload).
    using Downloader = std::function<QCoro::Task<bool>(AppUpdate)>;

    UpdateDialogState(AppUpdate update, Downloader downloader, QObject* parent = nullptr);

    bool isOpen() const { return m_open; }
    bool busy() const { return m_busy; }
    bool mandatory() const { return m_update.mandatory; }
    QString iconName() const;
    QString title() const;
    QString readyText() const;
    bool showReleaseNotes() const { return !m_update.releaseNotes.trimmed().isEmpty(); }
    QString releaseNotes() const { return m_update.releaseNotes; }
    const AppUpdate& update() const { return m_update; }

    // "Remind me later": closes an optional dialog and records nothing.
    Q_INVOKABLE void remindLater();
    // The view closed itself (click outside, Escape); it never does so for a mandatory update.
    Q_INVOKABLE void dismissed();
    // "Download update". A failure shows nothing and leaves the dialog open.
    Q_INVOKABLE void download();
    QCoro::Task<void> downloadAsync();

signals:
    void openChanged();
    void busyChanged();
    // Once, when the dialog has closed.
    void closed();

private:
    void close();
    void setBusy(bool busy);

    AppUpdate m_update;
    Downloader m_downloader;
    bool m_open = true;
    bool m_busy = false;
};
