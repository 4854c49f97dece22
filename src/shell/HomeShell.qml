pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQml.Models
import Ostrel.Kit
import Ostrel.Services
import Ostrel.Features
import Ostrel.Shell

// The signed-in shell: app bar (title, sync status, menu), the four areas kept alive in a stack,
// the navigation bar (also Alt+1…4), and the update dialog, welcome tour, keyboard shortcuts and
// the operations waiting to sync when the state shows them.
Item {
    id: shell

    property ApiClient api
    property LocalDatabase database
    property SyncService sync
    // The root's preferences store, passed through to the shell's state.
    property Preferences preferences
    // The area shown first (its place in the navigation).
    property int firstArea: 0

    HomeShellState {
        id: shellState
        objectName: "homeShellState"
        api: shell.api
        database: shell.database
        sync: shell.sync
        preferences: shell.preferences
        currentIndex: shell.firstArea
    }

    // The end of the shell's first frame starts the update check and then the tour.
    Connections {
        target: shell.Window.window
        enabled: !shellState.firstFrameSeen
        function onFrameSwapped() { shellState.firstFrameShown() }
    }

    // Messages ("Sale saved…") show above the navigation bar, not over its destinations.
    Binding {
        target: shell.Window.window
        property: "snackBarAbove"
        value: navigationBar
        when: shell.Window.window !== null && shell.visible
    }

    // Alt+1…4 select the areas as the navigation bar does (not while a dialog or sheet is open).
    Instantiator {
        model: shellState.destinations
        delegate: Shortcut {
            required property shellDestination modelData
            required property int index
            sequence: modelData.shortcut
            onActivated: shellState.currentIndex = index
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppBar {
            objectName: "appBar"
            Layout.fillWidth: true
            title: shellState.title
            titleWeight: Font.ExtraBold

            IconButton {
                objectName: "syncButton"
                iconName: shellState.syncIcon
                tooltip: shellState.syncTooltip
                enabled: shellState.syncEnabled
                onClicked: shellState.syncNow()
            }
            IconButton {
                id: menuButton
                objectName: "menuButton"
                Accessible.name: "Menu"
                iconName: "more_vert"
                onClicked: menu.popup(menuButton, menuButton.width - menu.width, menuButton.height)
            }
        }

        StackLayout {
            objectName: "areaStack"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: shellState.currentIndex

            DashboardPage {
                objectName: "homeArea"
                api: shell.api
                database: shell.database
                sync: shell.sync
                catalogue: shellState.catalogue
                onSell: shellState.currentIndex = 1
                onInventory: shellState.currentIndex = 2
                onDocuments: shellState.currentIndex = 3
                onPendingOperations: shellState.chooseMenuEntry("pending")
            }
            PosPage {
                objectName: "sellArea"
                api: shell.api
                database: shell.database
                sync: shell.sync
                catalogue: shellState.catalogue
                till: shellState.till
                onSalesRequested: shellState.salesOpen = true
            }
            InventoryPage {
                objectName: "inventoryArea"
                api: shell.api
                database: shell.database
                sync: shell.sync
                catalogue: shellState.catalogue
            }
            DocumentsPage {
                objectName: "documentsArea"
                api: shell.api
                database: shell.database
                catalogue: shellState.catalogue
            }
        }

        NavigationBar {
            id: navigationBar
            objectName: "navigationBar"
            Layout.fillWidth: true
            destinations: shellState.destinations
            currentIndex: shellState.currentIndex
            onActivated: index => shellState.currentIndex = index
        }
    }

    AppMenu {
        id: menu
        objectName: "shellMenu"
        // As wide as the widest entry (the menu would otherwise cut "Delete account and data").
        property real widestEntry: 0
        width: Math.max(implicitWidth, widestEntry + leftPadding + rightPadding)
        onAboutToShow: shellState.pending.refreshCount()

        Instantiator {
            model: shellState.menuEntries
            delegate: AppMenuItem {
                required property shellMenuEntry modelData
                objectName: "menu_" + modelData.value
                text: modelData.label
                iconName: modelData.icon
                detail: modelData.counted ? shellState.pending.countText : ""
                Accessible.role: Accessible.MenuItem
                Accessible.name: detail !== "" ? text + ", " + detail : text
                onTriggered: shellState.chooseMenuEntry(modelData.value)
            }
            onObjectAdded: (index, object) => {
                menu.widestEntry = Math.max(menu.widestEntry, object.implicitWidth)
                menu.insertItem(index, object)
            }
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }

    BoundLoader {
        active: shellState.updateDialog !== null
        sourceComponent: UpdateDialog { dialogState: shellState.updateDialog }
    }

    BoundLoader {
        active: shellState.tour !== null
        sourceComponent: WelcomeTour { tourState: shellState.tour }
    }

    BoundLoader {
        active: shellState.shortcutsOpen
        sourceComponent: KeyboardShortcutsDialog {
            shortcuts: shellState.keyboardShortcuts
            onClosed: shellState.closeShortcuts()
        }
    }

    BoundLoader {
        active: shellState.printerSettingsOpen
        sourceComponent: PrinterSettingsPage {
            settings: shellState.receiptSettings
            api: shell.api
            Component.onCompleted: open()
            onCloseRequested: shellState.printerSettingsOpen = false
        }
    }

    Shortcut {
        sequence: "F7"
        onActivated: shellState.salesOpen = true
    }

    BoundLoader {
        active: shellState.salesOpen
        sourceComponent: SalesPage {
            api: shell.api
            database: shell.database
            sync: shell.sync
            till: shellState.till
            Component.onCompleted: open()
            onCloseRequested: shellState.salesOpen = false
        }
    }

    BoundLoader {
        active: shellState.shiftPageOpen
        sourceComponent: ShiftPage {
            api: shell.api
            database: shell.database
            sync: shell.sync
            receiptSettings: shellState.receiptSettings
            Component.onCompleted: open()
            onCloseRequested: shellState.shiftPageOpen = false
        }
    }

    BoundLoader {
        active: shellState.pending.isOpen
        sourceComponent: PendingOperationsSheet { pendingState: shellState.pending }
    }
}
