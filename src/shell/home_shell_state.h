#pragma once

#include "core/clock.h"
#include "features/area_services.h"
#include "features/legal_links.h"
#include "features/pos/till_printer.h"
#include "pending_operations_state.h"
#include "services/api_client.h"
#include "services/app_update_service.h"
#include "services/local_database.h"
#include "services/platform/preferences.h"
#include "services/receipts/receipt_settings.h"
#include "services/sync_service.h"
#include "shell/shell_entries.h"
#include "update_dialog_state.h"
#include "welcome_tour_state.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <functional>
#include <optional>
#include <qqmlintegration.h>

// The signed-in shell's state: the selected area (also by Alt+1…4), the sync status button, the
// menu, sign-out and session expiry, the throttled update check with its dialog, the welcome tour,
// the keyboard shortcuts dialog and the operations waiting to sync.
class HomeShellState : public AreaServices, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(
        Preferences* preferences READ preferences WRITE setPreferences NOTIFY servicesChanged)
    // The till's printer and receipt settings, read from the preferences.
    Q_PROPERTY(ReceiptSettings* receiptSettings READ receiptSettings CONSTANT)
    // The till's receipt printer and drawer, for the Sell area and the menu's printer entries.
    Q_PROPERTY(TillPrinter* till READ till CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString title READ title NOTIFY currentIndexChanged)
    Q_PROPERTY(QList<ShellDestination> destinations READ destinations CONSTANT)
    Q_PROPERTY(QList<ShellMenuEntry> menuEntries READ menuEntries CONSTANT)
    Q_PROPERTY(QList<KeyboardShortcutEntry> keyboardShortcuts READ keyboardShortcuts CONSTANT)
    Q_PROPERTY(bool shortcutsOpen READ shortcutsOpen NOTIFY shortcutsOpenChanged)
    Q_PROPERTY(bool printerSettingsOpen READ printerSettingsOpen WRITE setPrinterSettingsOpen NOTIFY
                   printerSettingsOpenChanged)
    // The Sales view (the menu, F4 or the Sell area's button).
    Q_PROPERTY(bool salesOpen READ salesOpen WRITE setSalesOpen NOTIFY salesOpenChanged)
    Q_PROPERTY(
        bool shiftPageOpen READ shiftPageOpen WRITE setShiftPageOpen NOTIFY shiftPageOpenChanged)
    Q_PROPERTY(PendingOperationsState* pending READ pending CONSTANT)
    Q_PROPERTY(QString syncIcon READ syncIcon NOTIFY syncStateChanged)
    Q_PROPERTY(QString syncTooltip READ syncTooltip NOTIFY syncStateChanged)
    Q_PROPERTY(bool syncEnabled READ syncEnabled NOTIFY syncStateChanged)
    Q_PROPERTY(bool firstFrameSeen READ firstFrameSeen NOTIFY firstFrameSeenChanged)
    Q_PROPERTY(UpdateDialogState* updateDialog READ updateDialog NOTIFY updateDialogChanged)
    Q_PROPERTY(WelcomeTourState* tour READ tour NOTIFY tourChanged)

public:
    static constexpr const char* tourFlag = "tillora_tour_v1";
    static constexpr qint64 updateCheckIntervalMs = 2 * 60 * 1000;
    // The areas' places in the navigation, in order.
    static constexpr int dashboardIndex = 0;
    static constexpr int sellIndex = 1;
    static constexpr int inventoryIndex = 2;
    static constexpr int documentsIndex = 3;
    // Sign-out still leaves when the credential store could not remove the saved token.
    static constexpr const char* tokenNotRemovedMessage =
        "Signed out, but the saved sign-in could not be removed from this computer.";

    // How the sync status button looks for one engine state.
    struct SyncButtonLook {
        QString tooltip;
        QString icon;
        bool enabled;
    };
    static SyncButtonLook syncButtonLook(SyncState state);

    explicit HomeShellState(QObject* parent = nullptr);

    Preferences* preferences() const { return m_preferences; }
    void setPreferences(Preferences* preferences);
    ReceiptSettings* receiptSettings() const { return m_receiptSettings; }
    TillPrinter* till() const { return m_till; }

    int currentIndex() const { return m_currentIndex; }
    // The navigation bar, the dashboard's shortcuts and the tour select areas; nothing reloads.
    Q_INVOKABLE void setCurrentIndex(int index);
    QString title() const;
    // The areas in navigation order.
    QList<ShellDestination> destinations() const;
    QList<ShellMenuEntry> menuEntries() const;
    // What the keyboard shortcuts dialog lists: the Sell area's own keys, then the areas'.
    QList<KeyboardShortcutEntry> keyboardShortcuts() const;
    bool shortcutsOpen() const { return m_shortcutsOpen; }
    Q_INVOKABLE void closeShortcuts();
    PendingOperationsState* pending() const { return m_pending; }
    // The "Printer and receipt" page.
    bool printerSettingsOpen() const { return m_printerSettingsOpen; }
    bool salesOpen() const { return m_salesOpen; }
    void setSalesOpen(bool open);
    bool shiftPageOpen() const { return m_shiftPageOpen; }
    void setShiftPageOpen(bool open);
    void setPrinterSettingsOpen(bool open);

    SyncState syncState() const { return m_syncState; }
    QString syncIcon() const { return syncButtonLook(m_syncState).icon; }
    QString syncTooltip() const { return syncButtonLook(m_syncState).tooltip; }
    bool syncEnabled() const { return syncButtonLook(m_syncState).enabled; }
    // The button follows the engine's broadcast; nothing is replayed, so it starts at idle.
    void showSyncState(SyncState state);

    bool firstFrameSeen() const { return m_firstFrameSeen; }
    // The latest update dialog and tour (kept, closed, until the next one replaces them).
    UpdateDialogState* updateDialog() const { return m_updateDialog; }
    WelcomeTourState* tour() const { return m_tour; }
    bool updateCheckRunning() const { return m_updateCheckRunning; }

    // Start-up: lifecycle observer, the engine's connectivity watch and one synchronisation. Runs
    // once, when the services are set.
    void start();
    // The end of the shell's first frame: the update check, then the tour when not yet seen.
    Q_INVOKABLE void firstFrameShown();
    QCoro::Task<void> afterFirstFrame();
    void onApplicationStateChanged(Qt::ApplicationState state);

    // The sync status button.
    Q_INVOKABLE void syncNow();
    QCoro::Task<void> syncNowAsync();
    // A menu entry by its value: "print_last_receipt", "open_drawer", "pending", "printer",
    // "shortcuts", "tour", "privacy", "delete_account" or "logout".
    Q_INVOKABLE void chooseMenuEntry(const QString& value);
    // Removes the stored token; the client announces the sign-out and the root returns to
    // sign-in, also on a store failure (then with a message).
    Q_INVOKABLE void signOut();
    QCoro::Task<void> signOutAsync();

    // At most one check at a time and one every two minutes (counted from each check's start);
    // shows the update dialog and waits for it to close. Never fails.
    QCoro::Task<void> checkForUpdate();
    // Shows the tour unless it has been seen (or when `force`d) and remembers it afterwards.
    QCoro::Task<void> showTourIfNeeded(bool force = false);

    // For tests: the time source of the throttle, the update service's platform, the browser.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setUpdatePlatform(AppUpdateService::Platform platform) { m_updatePlatform = platform; }
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void currentIndexChanged();
    void syncStateChanged();
    void firstFrameSeenChanged();
    void updateDialogChanged();
    void tourChanged();
    void shortcutsOpenChanged();
    void printerSettingsOpenChanged();
    void salesOpenChanged();
    void shiftPageOpenChanged();

private:
    AppUpdateService::Platform updatePlatform() const;
    void setUpdateDialog(UpdateDialogState* dialog);
    void setTour(WelcomeTourState* tour);

    Preferences* m_preferences = nullptr;
    bool m_started = false;
    int m_currentIndex = 0;
    SyncState m_syncState = SyncState::idle;
    bool m_firstFrameSeen = false;
    bool m_updateCheckRunning = false;
    std::optional<QDateTime> m_lastUpdateCheck;
    Clock m_clock = systemNow;
    std::optional<AppUpdateService::Platform> m_updatePlatform;
    UrlOpener m_opener = openInSystemBrowser;
    UpdateDialogState* m_updateDialog = nullptr;
    WelcomeTourState* m_tour = nullptr;
    bool m_shortcutsOpen = false;
    bool m_printerSettingsOpen = false;
    bool m_salesOpen = false;
    bool m_shiftPageOpen = false;
    PendingOperationsState* m_pending;
    ReceiptSettings* m_receiptSettings;
    TillPrinter* m_till;
};
