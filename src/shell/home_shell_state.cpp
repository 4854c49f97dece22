#include "home_shell_state.h"

#include "core/signalled_or_gone.h"
#include "kit/snack_bar.h"
#include "services/fire_and_forget.h"

#include <QFuture>
#include <QGuiApplication>
#include <QPromise>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <utility>

namespace {

struct Area {
    const char* label;
    const char* icon;
    const char* selectedIcon;
    const char* title;
};
// The font has one form of these glyphs; a selected entry also sits on the bar's indicator.
constexpr Area areas[] = {
    {"Home", "dashboard", "dashboard", "Ostrel Retail"},
    {"Sell", "point_of_sale", "point_of_sale", "New sale"},
    {"Inventory", "inventory_2", "inventory_2", "Inventory"},
    {"Documents", "description", "description", "Documents"},
};
constexpr int areaCount = int(std::size(areas));

struct MenuEntry {
    const char* value;
    const char* icon;
    const char* label;
};
// In menu order: the newer entries sit above the four that came first, which keep their order;
// the till's printer actions come just before signing out.
constexpr MenuEntry menu[] = {
    {"pending", "cloud_upload", "Waiting to sync"},
    {"printer", "print", "Printer and receipt"},
    {"shift", "schedule", "Shift and cash-up"},
    {"sales", "history", "Sales"},
    {"shortcuts", "keyboard", "Keyboard shortcuts"},
    {"tour", "explore", "Take app tour"},
    {"privacy", "privacy_tip", "Privacy policy"},
    {"delete_account", "person_remove", "Delete account and data"},
    {"print_last_receipt", "receipt_long", "Print last receipt"},
    {"open_drawer", "point_of_sale", "Open drawer"},
    {"logout", "logout", "Sign out"},
};

struct KeyboardShortcut {
    const char* keys;
    const char* action;
};
// The Sell area handles its keys itself, the shell the Sales key; the areas' Alt+1…4 follow in
// the list.
constexpr KeyboardShortcut counterShortcuts[] = {
    {"F2 / Ctrl+F", "Focus the counter's search"},
    {"F4", "Park the cart"},
    {"F6", "Parked carts"},
    {"F7", "Sales: find, print again, return"},
    {"F8", "Discount on the whole sale"},
    {"F9 / Ctrl+Enter", "Cash checkout"},
    {"F10", "Payment: card, mobile money or several tenders"},
};

QString areaShortcut(int index) {
    return QStringLiteral("Alt+") + QString::number(index + 1);
}

// Keeps the check's service alive for as long as a download from the dialog runs.
QCoro::Task<bool> downloadWith(std::shared_ptr<AppUpdateService> service, AppUpdate update) {
    co_return co_await service->openDownload(std::move(update));
}

} // namespace

HomeShellState::SyncButtonLook HomeShellState::syncButtonLook(SyncState state) {
    switch (state) {
    case SyncState::syncing:
        return {QStringLiteral("Syncing changes…"), QStringLiteral("sync"), false};
    case SyncState::offline:
        return {QStringLiteral("Offline — changes are saved locally"), QStringLiteral("cloud_off"),
                true};
    case SyncState::failed:
        return {QStringLiteral("Sync failed — tap to retry"), QStringLiteral("sync_problem"), true};
    case SyncState::idle:
        break;
    }
    return {QStringLiteral("Up to date — tap to sync now"), QStringLiteral("cloud_done"), true};
}

HomeShellState::HomeShellState(QObject* parent)
    : AreaServices(parent), m_pending(new PendingOperationsState(this)),
      m_receiptSettings(new ReceiptSettings(this)), m_till(new TillPrinter(this)) {
    m_till->setSettings(m_receiptSettings);
    // One copy of the product rows for every area the shell shows (HomeShell.qml hands it over).
    setCatalogue(new ProductCatalogue(this));
    // The till prints and journals with the shell's services, whichever are set.
    connect(this, &AreaServices::servicesChanged, this, [this] {
        m_till->setDatabase(m_database);
        m_till->setApi(m_api);
    });
}

void HomeShellState::setPreferences(Preferences* preferences) {
    m_preferences = preferences;
    m_receiptSettings->setPreferences(preferences);
    emit servicesChanged();
}

void HomeShellState::setCurrentIndex(int index) {
    if (index < 0 || index >= areaCount || index == m_currentIndex) {
        return;
    }
    m_currentIndex = index;
    emit currentIndexChanged();
}

QString HomeShellState::title() const {
    return QString::fromUtf8(areas[m_currentIndex].title);
}

QList<ShellDestination> HomeShellState::destinations() const {
    QList<ShellDestination> list;
    for (int index = 0; index < areaCount; ++index) {
        const Area& area = areas[index];
        list.append({QString::fromUtf8(area.label), QString::fromLatin1(area.icon),
                     QString::fromLatin1(area.selectedIcon), QString::fromUtf8(area.title),
                     areaShortcut(index)});
    }
    return list;
}

QList<ShellMenuEntry> HomeShellState::menuEntries() const {
    QList<ShellMenuEntry> list;
    for (const MenuEntry& entry : menu) {
        list.append({QString::fromLatin1(entry.value), QString::fromLatin1(entry.icon),
                     QString::fromUtf8(entry.label),
                     QLatin1String(entry.value) == QLatin1String("pending")});
    }
    return list;
}

QList<KeyboardShortcutEntry> HomeShellState::keyboardShortcuts() const {
    QList<KeyboardShortcutEntry> list;
    for (const KeyboardShortcut& shortcut : counterShortcuts) {
        list.append({QString::fromLatin1(shortcut.keys), QString::fromUtf8(shortcut.action)});
    }
    for (int index = 0; index < areaCount; ++index) {
        list.append({areaShortcut(index), QString::fromUtf8(areas[index].label)});
    }
    return list;
}

void HomeShellState::closeShortcuts() {
    if (m_shortcutsOpen) {
        m_shortcutsOpen = false;
        emit shortcutsOpenChanged();
    }
}

void HomeShellState::showSyncState(SyncState state) {
    if (m_syncState != state) {
        m_syncState = state;
        emit syncStateChanged();
    }
}

void HomeShellState::start() {
    if (m_started || !m_api || !m_sync) {
        return;
    }
    m_started = true;
    // 1. Returns to the foreground run the (throttled) update check.
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                &HomeShellState::onApplicationStateChanged);
    }
    // 2.–3. The connectivity watch (the engine ignores a second start) and one synchronisation.
    m_sync->start();
    fireAndForget(m_sync->sync());
    // The status button listens from here on, starting at idle: the first run's "syncing" went
    // out before it existed and is not replayed; the run's outcome is heard.
    connect(m_sync, &SyncService::states, this, &HomeShellState::showSyncState,
            Qt::QueuedConnection);
    m_pending->start(m_database, m_sync);
}

void HomeShellState::firstFrameShown() {
    if (m_firstFrameSeen) {
        return;
    }
    m_firstFrameSeen = true;
    emit firstFrameSeenChanged();
    fireAndForget(afterFirstFrame());
}

QCoro::Task<void> HomeShellState::afterFirstFrame() {
    QPointer<HomeShellState> self(this);
    co_await checkForUpdate();
    if (self) {
        co_await showTourIfNeeded();
    }
}

void HomeShellState::onApplicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
        fireAndForget(checkForUpdate());
    }
}

void HomeShellState::syncNow() {
    fireAndForget(syncNowAsync());
}

QCoro::Task<void> HomeShellState::syncNowAsync() {
    if (!m_sync) {
        co_return;
    }
    QPointer<HomeShellState> self(this);
    QPointer<SyncService> sync = m_sync;
    co_await sync->sync();
    if (!self || !sync) {
        co_return;
    }
    if (const std::optional<QString> message = sync->failureMessage()) {
        SnackBar::instance()->show(*message);
    }
}

void HomeShellState::chooseMenuEntry(const QString& value) {
    if (value == QLatin1String("pending")) {
        m_pending->open();
    } else if (value == QLatin1String("shortcuts")) {
        if (!m_shortcutsOpen) {
            m_shortcutsOpen = true;
            emit shortcutsOpenChanged();
        }
    } else if (value == QLatin1String("printer")) {
        setPrinterSettingsOpen(true);
    } else if (value == QLatin1String("shift")) {
        setShiftPageOpen(true);
    } else if (value == QLatin1String("tour")) {
        fireAndForget(showTourIfNeeded(true));
    } else if (value == QLatin1String("privacy") || value == QLatin1String("delete_account")) {
        const LegalPage page =
            value == QLatin1String("privacy") ? LegalPage::privacyPolicy : LegalPage::deleteAccount;
        const ServerConfig config = m_api ? m_api->config() : ServerConfig::fromBuild();
        fireAndForget(openLegalLink(this, legalPageUrl(config, page), m_opener));
    } else if (value == QLatin1String("logout")) {
        signOut();
    } else if (value == QLatin1String("sales")) {
        setSalesOpen(true);
    } else if (value == QLatin1String("print_last_receipt")) {
        m_till->printLastReceipt();
    } else if (value == QLatin1String("open_drawer")) {
        m_till->openDrawer();
    }
}

void HomeShellState::setPrinterSettingsOpen(bool open) {
    if (open != m_printerSettingsOpen) {
        m_printerSettingsOpen = open;
        emit printerSettingsOpenChanged();
    }
}

void HomeShellState::setSalesOpen(bool open) {
    if (open != m_salesOpen) {
        m_salesOpen = open;
        emit salesOpenChanged();
    }
}

void HomeShellState::setShiftPageOpen(bool open) {
    if (open != m_shiftPageOpen) {
        m_shiftPageOpen = open;
        emit shiftPageOpenChanged();
    }
}

void HomeShellState::signOut() {
    fireAndForget(signOutAsync());
}

QCoro::Task<void> HomeShellState::signOutAsync() {
    if (!m_api) {
        co_return;
    }
    QPointer<HomeShellState> self(this);
    bool removed = true;
    try {
        co_await m_api->logout();
    } catch (...) {
        // The user leaves all the same; a store that cannot remove must not trap them here.
        removed = false;
    }
    // The client has announced the sign-out either way; the root then shows the sign-in screen.
    if (self && !removed) {
        SnackBar::instance()->show(QString::fromLatin1(tokenNotRemovedMessage));
    }
}

AppUpdateService::Platform HomeShellState::updatePlatform() const {
    return m_updatePlatform ? *m_updatePlatform : AppUpdateService::Platform::current();
}

QCoro::Task<void> HomeShellState::checkForUpdate() {
    if (m_updateCheckRunning || !m_api) {
        co_return;
    }
    const QDateTime now = m_clock();
    if (m_lastUpdateCheck) {
        const qint64 elapsed = m_lastUpdateCheck->msecsTo(now);
        // A clock set back (elapsed < 0) does not hold the check off until it catches up.
        if (elapsed >= 0 && elapsed < updateCheckIntervalMs) {
            co_return;
        }
    }
    // A failed check counts for the two minutes too.
    m_updateCheckRunning = true;
    m_lastUpdateCheck = now;
    QPointer<HomeShellState> self(this);
    try {
        auto service = std::make_shared<AppUpdateService>(*m_api, updatePlatform());
        const std::optional<AppUpdate> update = co_await service->check();
        if (self && update) {
            auto* dialog = new UpdateDialogState(
                *update, [service](AppUpdate offered) { return downloadWith(service, offered); },
                this);
            setUpdateDialog(dialog);
            // The running flag stays set while the dialog is open: no second check or dialog.
            co_await signalledOrGone(dialog, &UpdateDialogState::closed);
        }
    } catch (...) {
        // Background work never interrupts the user.
    }
    if (self) {
        m_updateCheckRunning = false;
    }
}

QCoro::Task<void> HomeShellState::showTourIfNeeded(bool force) {
    Preferences* preferences = m_preferences;
    if (!preferences || (m_tour && m_tour->isOpen())) {
        co_return;
    }
    if (!force && preferences->flag(QString::fromLatin1(tourFlag))) {
        co_return;
    }
    auto* tour = new WelcomeTourState(this);
    connect(tour, &WelcomeTourState::openInventoryRequested, this,
            [this] { setCurrentIndex(inventoryIndex); });
    // Seen once the user has closed it (through either of its buttons); a tour that vanishes
    // with the shell (session ended) shows again next time. Stored as it closes, while the root's
    // preferences certainly still exist: this task may resume only later.
    connect(tour, &WelcomeTourState::closed, this,
            [preferences] { preferences->setFlag(QString::fromLatin1(tourFlag), true); });
    setTour(tour);
    co_await signalledOrGone(tour, &WelcomeTourState::closed);
}

// A closed dialog's state stays until the next one replaces it, so the view, which fades out
// after closing, never sees it vanish.
void HomeShellState::setUpdateDialog(UpdateDialogState* dialog) {
    UpdateDialogState* previous = std::exchange(m_updateDialog, dialog);
    emit updateDialogChanged();
    if (previous) {
        previous->deleteLater();
    }
}

void HomeShellState::setTour(WelcomeTourState* tour) {
    WelcomeTourState* previous = std::exchange(m_tour, tour);
    emit tourChanged();
    if (previous) {
        previous->deleteLater();
    }
}
