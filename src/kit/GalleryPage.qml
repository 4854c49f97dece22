pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Ostrel.Kit

// Every control of the kit in each of its states, for reviewing the look. Popups open from their
// buttons, or through openDemo(name) with name one of: dialog, fullScreen, sheet, draggableSheet,
// menu, dropdown, datePicker, notice, snackBar.
Page {
    id: gallery

    property int navIndex: 0
    property int segmentIndex: 1
    property int filterIndex: 0
    property int dropdownIndex: 1
    property bool refreshing: false
    // The always-shown tooltip sample steps aside while a popup is open.
    readonly property bool popupShown: dialog.visible || fullScreen.visible || sheet.visible
                                       || draggable.visible || menu.visible || dropdown.menu.visible
                                       || datePicker.visible

    function openDemo(name) {
        switch (name) {
        case "dialog": dialog.open(); break;
        case "fullScreen": fullScreen.open(); break;
        case "sheet": sheet.open(); break;
        case "draggableSheet": draggable.open(); break;
        case "menu": menu.popup(menuButton, 0, menuButton.height); break;
        case "dropdown": dropdown.menu.popup(dropdown, 0, dropdown.height); break;
        case "datePicker": datePicker.openAt(new Date(2026, 11, 17)); break;
        case "notice": notice.open(); break;
        case "snackBar": SnackBar.show("Sale saved. It will sync automatically."); break;
        }
    }

    component Section: ColumnLayout {
        id: section
        property string title
        default property alias items: flow.data
        Layout.fillWidth: true
        spacing: 8
        AppText { text: section.title; textStyle: "titleMedium"; color: AppTheme.light.primary }
        Flow {
            id: flow
            Layout.fillWidth: true
            spacing: 12
        }
    }

    background: Rectangle { color: AppTheme.light.background }

    header: AppBar {
        title: "Kit gallery"
        titleWeight: Font.ExtraBold
        leading: IconButton { iconName: "menu"; tooltip: "Menu" }
        IconButton { iconName: "cloud_done"; tooltip: "Up to date — tap to sync now" }
        IconButton { id: menuButton; iconName: "more_vert"; tooltip: "More"; onClicked: gallery.openDemo("menu") }
    }

    footer: NavigationBar {
        currentIndex: gallery.navIndex
        destinations: [
            { label: "Home", icon: "space_dashboard", selectedIcon: "dashboard" },
            { label: "Sell", icon: "point_of_sale", selectedIcon: "point_of_sale" },
            { label: "Inventory", icon: "inventory_2", selectedIcon: "inventory" },
            { label: "Documents", icon: "description", selectedIcon: "article" }
        ]
        onActivated: index => gallery.navIndex = index
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: column.implicitHeight + 32
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 16

                Section {
                    title: "Buttons"
                    FilledButton { text: "Filled" }
                    FilledButton { text: "With icon"; iconName: "add" }
                    FilledButton { text: "Disabled"; enabled: false }
                    FilledButton { text: "Busy"; busy: true; implicitWidth: 120 }
                    TonalButton { text: "Tonal" }
                    TonalButton { text: "Tonal icon"; iconName: "sync" }
                    TonalButton { text: "Disabled"; enabled: false }
                    OutlinedButton { text: "Outlined" }
                    OutlinedButton { text: "Open inventory"; iconName: "inventory_2" }
                    OutlinedButton { text: "Disabled"; enabled: false }
                    TextButton { text: "Text" }
                    TextButton { text: "Disabled"; enabled: false }
                }
                Section {
                    title: "Icon buttons"
                    IconButton { iconName: "visibility"; tooltip: "Show password" }
                    IconButton { iconName: "visibility"; selectedIconName: "visibility_off"; selected: true; tooltip: "Hide password" }
                    IconButton { iconName: "add"; variant: "filled"; tooltip: "Add" }
                    IconButton { iconName: "remove"; variant: "tonal"; tooltip: "Remove" }
                    IconButton { iconName: "edit"; variant: "outlined"; tooltip: "Edit" }
                    IconButton { iconName: "delete"; enabled: false }
                    IconButton { iconName: "add"; variant: "filled"; enabled: false }
                    Item {
                        width: 200; height: 40
                        AppToolTip { visible: !gallery.popupShown; text: "Up to date — tap to sync now"; x: 0; y: 8 }
                    }
                }
                Section {
                    title: "Text fields"
                    AppTextField { width: 260; label: "Username"; hint: "Enter your username"; leadingIcon: "person" }
                    AppTextField { width: 260; label: "Username"; leadingIcon: "person"; text: "admin" }
                    AppTextField {
                        width: 260; label: "Password"; leadingIcon: "lock"; text: "admin123"; obscured: true
                        trailing: IconButton { iconName: "visibility"; tooltip: "Show password" }
                    }
                    AppTextField {
                        width: 260; label: "Quantity"; hint: "Enter number of units"; leadingIcon: "numbers"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        Component.onCompleted: input.forceActiveFocus() // shows the focused state
                    }
                    AppTextField { width: 260; label: "Selling price"; text: "12,000"; errorText: "Enter a valid price" }
                    AppTextField { width: 260; label: "Disabled"; text: "Read only"; enabled: false }
                    AppTextField { width: 260; hint: "Search products"; leadingIcon: "search" }
                    DropdownField {
                        id: dropdown
                        width: 260
                        label: "Document type"
                        model: ["Invoice", "Proforma", "Quotation", "Delivery note"]
                        currentIndex: gallery.dropdownIndex
                        onActivated: index => gallery.dropdownIndex = index
                    }
                }
                Section {
                    title: "Chips and segments"
                    AppChip { text: "Add product"; iconName: "add"; tooltip: "Add product" }
                    AppChip { text: "DRAFT"; trailingIconName: "arrow_drop_down" }
                    AppChip { text: "Disabled"; enabled: false }
                    Repeater {
                        model: ["All", "Invoices", "Quotations"]
                        FilterChip {
                            required property int index
                            required property string modelData
                            text: modelData
                            selected: index === gallery.filterIndex
                            onClicked: gallery.filterIndex = index
                        }
                    }
                    FilterChip { text: "Disabled"; enabled: false }
                    SegmentedButtons {
                        segments: [{ label: "Receive", icon: "add" }, { label: "Remove", icon: "remove" }]
                        currentIndex: gallery.segmentIndex
                        onActivated: index => gallery.segmentIndex = index
                    }
                    SegmentedButtons {
                        segments: [{ label: "All (12)" }, { label: "Low (3)" }, { label: "Out (1)" }, { label: "Healthy (8)" }]
                        currentIndex: 0
                    }
                }
                Section {
                    title: "Cards, badges, tooltip, progress"
                    AppCard {
                        width: 220; height: 96; padding: 16
                        ColumnLayout {
                            AppText { text: "Card"; textStyle: "titleMedium" }
                            AppText { text: "White, flat, no margin"; color: AppTheme.light.onSurfaceVariant }
                        }
                    }
                    AppCard {
                        width: 220; height: 96; padding: 16; interactive: true
                        AppText { text: "Interactive card"; textStyle: "titleMedium" }
                    }
                    AppCard {
                        width: 220; height: 96; padding: 16; variant: "outlined"
                        AppText { text: "Outlined card"; textStyle: "titleMedium" }
                    }
                    AppCard {
                        width: 220; height: 96; padding: 16; variant: "filled"
                        AppText { text: "Filled card"; textStyle: "titleMedium" }
                    }
                    Item {
                        width: 40; height: 40
                        AppIcon { anchors.centerIn: parent; name: "shopping_cart" }
                        AppBadge { text: "3"; x: 24; y: 2 }
                    }
                    AppBadge { text: "Low stock"; variant: "soft"; color: "#B34F27" }
                    AppBadge { text: "PAID"; variant: "soft"; color: AppTheme.light.primary }
                    AppBadge { text: "OVERDUE"; variant: "soft"; color: AppTheme.light.error }
                    CircularProgress {}
                    CircularProgress { size: 20 }
                    LinearProgress { width: 200; anchors.verticalCenter: undefined }
                    LinearProgress { width: 200; indeterminate: false; value: 0.6 }
                }
                Section {
                    title: "Overlays"
                    OutlinedButton { text: "Dialog"; onClicked: gallery.openDemo("dialog") }
                    OutlinedButton { text: "Full-screen dialog"; onClicked: gallery.openDemo("fullScreen") }
                    OutlinedButton { text: "Bottom sheet"; onClicked: gallery.openDemo("sheet") }
                    OutlinedButton { text: "Draggable sheet"; onClicked: gallery.openDemo("draggableSheet") }
                    OutlinedButton { text: "Menu"; onClicked: gallery.openDemo("menu") }
                    OutlinedButton { text: "Date picker"; onClicked: gallery.openDemo("datePicker") }
                    OutlinedButton { text: "Notice"; onClicked: gallery.openDemo("notice") }
                    OutlinedButton { text: "Snack-bar"; onClicked: gallery.openDemo("snackBar") }
                }
            }
        }

        // Pull-to-refresh list (drag it down).
        AppCard {
            Layout.preferredWidth: 260
            Layout.fillHeight: true
            Layout.margins: 16
            RefreshableList {
                id: refreshList
                anchors.fill: parent
                refreshing: gallery.refreshing
                onRefreshRequested: { gallery.refreshing = true; refreshTimer.start() }
                header: AppText { text: "Pull to refresh"; textStyle: "titleSmall"; padding: 16 }
                model: 12
                delegate: AppText { required property int index; text: "Row " + (index + 1); padding: 12; leftPadding: 16 }
            }
            Timer { id: refreshTimer; interval: 1500; onTriggered: gallery.refreshing = false }
        }
    }

    AppDialog {
        id: dialog
        objectName: "demoDialog"
        title: "Update available"
        iconName: "new_releases"
        AppText { Layout.fillWidth: true; text: "Version 1.2.0 is ready to install."; color: AppTheme.light.onSurfaceVariant }
        actions: [
            TextButton { text: "Remind me later"; onClicked: dialog.close() },
            FilledButton { text: "Download update"; iconName: "download" }
        ]
    }

    FullScreenDialog {
        id: fullScreen
        objectName: "demoFullScreen"
        title: "New document"
        actionText: "Save"
        onCloseRequested: close()
        onActionTriggered: close()
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 16
            AppTextField { Layout.fillWidth: true; label: "Customer name"; leadingIcon: "person" }
            AppTextField { Layout.fillWidth: true; label: "Notes" }
            Item { Layout.fillHeight: true }
        }
    }

    BottomSheet {
        id: sheet
        objectName: "demoSheet"
        ColumnLayout {
            width: parent.width
            spacing: 8
            AppText { Layout.leftMargin: 24; text: "Adjust stock"; textStyle: "titleLarge" }
            AppText { Layout.leftMargin: 24; text: "A modal bottom sheet. Tap outside or drag down to close."; color: AppTheme.light.onSurfaceVariant }
            AppTextField { Layout.fillWidth: true; Layout.margins: 24; label: "Quantity"; leadingIcon: "numbers" }
        }
    }

    DraggableSheet {
        id: draggable
        objectName: "demoDraggableSheet"
        ColumnLayout {
            width: parent.width
            spacing: 4
            AppText { Layout.leftMargin: 24; text: "INVOICE"; textStyle: "labelLarge"; color: AppTheme.light.seed; font.weight: Font.Black }
            AppText { Layout.leftMargin: 24; text: "INV-0042"; textStyle: "headlineSmall"; font.weight: Font.Black }
            Repeater {
                model: 30
                AppText { required property int index; Layout.leftMargin: 24; text: "Line " + (index + 1); padding: 8 }
            }
        }
    }

    AppMenu {
        id: menu
        objectName: "demoMenu"
        AppMenuItem { text: "Take app tour"; iconName: "explore" }
        AppMenuItem { text: "Privacy policy"; iconName: "privacy_tip"; highlightedEntry: true }
        AppMenuItem { text: "Delete account and data"; iconName: "person_remove" }
        AppMenuItem { text: "Sign out"; iconName: "logout" }
    }

    DatePickerDialog {
        id: datePicker
        objectName: "demoDatePicker"
        minimumDate: new Date(2020, 0, 1)
        maximumDate: new Date(2100, 0, 1)
    }

    OverlayNotice {
        id: notice
        objectName: "demoNotice"
        message: "Could not open the printable document."
        onCloseRequested: close()
    }
}
