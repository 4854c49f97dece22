pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQml.Models
import Ostrel.Kit
import Ostrel.Services
import Ostrel.Features

// The dashboard: a greeting, today's figures, quick actions, the products that need restocking and
// the latest receipts, in one list that refreshes when pulled. Everything shown comes from its
// state; the three actions ask the shell to switch areas.
Item {
    id: page

    property ApiClient api
    property LocalDatabase database
    // The shell's one copy of the product rows; without one the area reads its own.
    property ProductCatalogue catalogue
    property SyncService sync
    signal sell()
    signal inventory()
    signal documents()
    // The "Waiting to sync" card was tapped.
    signal pendingOperations()

    readonly property real _padding: 16

    DashboardPageState {
        id: dashboardState
        objectName: "dashboardState"
        api: page.api
        database: page.database
        catalogue: page.catalogue
        sync: page.sync
        onSellRequested: page.sell()
        onInventoryRequested: page.inventory()
        onDocumentsRequested: page.documents()
        onPendingOperationsRequested: page.pendingOperations()
    }

    component WelcomeHeader: RowLayout {
        id: header
        property string greeting
        property string userLabel
        property string syncIcon
        property bool syncEnabled: true
        signal syncClicked()
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                objectName: "greeting"
                text: header.greeting
                textStyle: "bodyMedium"
                color: AppTheme.light.onSurfaceVariant
            }
            AppText {
                objectName: "userLabel"
                Layout.fillWidth: true
                text: header.userLabel
                font.pixelSize: 26
                font.weight: Font.ExtraBold
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            AppText {
                Layout.fillWidth: true
                text: "Here is how your shop is doing today."
                textStyle: "bodyMedium"
                color: AppTheme.light.onSurfaceVariant
            }
        }
        IconButton {
            objectName: "syncNowButton"
            Layout.alignment: Qt.AlignTop
            variant: "tonal"
            tooltip: "Sync now"
            iconName: header.syncIcon
            enabled: header.syncEnabled
            onClicked: header.syncClicked()
        }
    }

    component MetricCard: AppCard {
        id: metricCard
        property string label
        property string value
        property string iconName
        property color accent
        padding: 14
        Accessible.name: label + ": " + value

        ColumnLayout {
            anchors.fill: parent
            spacing: 2
            Rectangle {
                implicitWidth: 36
                implicitHeight: 36
                radius: 10
                color: Qt.rgba(metricCard.accent.r, metricCard.accent.g, metricCard.accent.b, 0.12)
                AppIcon {
                    anchors.centerIn: parent
                    name: metricCard.iconName
                    size: 20
                    color: metricCard.accent
                }
            }
            Item { Layout.fillHeight: true }
            AppText {
                objectName: "metricValue"
                Layout.fillWidth: true
                text: metricCard.value
                font.pixelSize: 22
                font.weight: Font.ExtraBold
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            AppText {
                objectName: "metricLabel"
                Layout.fillWidth: true
                text: metricCard.label
                textStyle: "bodySmall"
                color: AppTheme.light.onSurfaceVariant
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
            }
        }
    }

    component ActionCard: AppCard {
        id: actionCard
        property string title
        property string subtitle
        property string iconName
        property bool highlighted: false
        readonly property color _content: highlighted ? "#FFFFFF" : "#17211B"
        interactive: true
        color: highlighted ? "#087A52" : AppTheme.light.cardColor
        padding: 16
        Accessible.name: title
        Accessible.description: subtitle

        RowLayout {
            anchors.fill: parent
            spacing: 12
            AppIcon {
                Layout.alignment: Qt.AlignTop
                name: actionCard.iconName
                size: 26
                color: actionCard.highlighted ? "#FFFFFF" : "#087A52"
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    Layout.fillWidth: true
                    text: actionCard.title
                    textStyle: "titleMedium"
                    font.weight: Font.Bold
                    color: actionCard._content
                }
                AppText {
                    Layout.fillWidth: true
                    text: actionCard.subtitle
                    textStyle: "bodySmall"
                    color: actionCard._content
                    opacity: actionCard.highlighted ? 0.85 : 0.7
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                }
            }
            AppIcon {
                name: "chevron_right"
                size: 20
                color: actionCard._content
            }
        }
    }

    component SectionHeader: RowLayout {
        id: section
        property string title
        property string actionText
        property string actionName
        signal actionClicked()
        spacing: 8

        AppText {
            Layout.fillWidth: true
            Layout.minimumHeight: 40
            verticalAlignment: Text.AlignVCenter
            text: section.title
            textStyle: "titleMedium"
            font.weight: Font.Bold
        }
        TextButton {
            objectName: section.actionName
            visible: section.actionText !== ""
            text: section.actionText
            onClicked: section.actionClicked()
        }
    }

    // A round avatar with a letter or an icon.
    component Avatar: Rectangle {
        property string letter
        property string iconName
        property color ink
        implicitWidth: 40
        implicitHeight: 40
        radius: 20
        AppText {
            anchors.centerIn: parent
            visible: parent.letter !== ""
            text: parent.letter
            textStyle: "titleMedium"
            font.weight: Font.Bold
            color: parent.ink
        }
        AppIcon {
            anchors.centerIn: parent
            visible: parent.iconName !== ""
            name: parent.iconName
            size: 20
            color: parent.ink
        }
    }

    component StockAttention: ColumnLayout {
        id: attention
        property GadgetListModel rows
        spacing: 0

        AppCard {
            objectName: "stockAttentionList"
            Layout.fillWidth: true
            visible: attention.rows !== null && attention.rows.count > 0
            padding: 8
            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                Repeater {
                    model: attention.rows
                    delegate: RowLayout {
                        id: stockRow
                        required property string letter
                        required property string name
                        required property string sku
                        required property string stockLeft
                        objectName: "stockRow"
                        Layout.fillWidth: true
                        Layout.margins: 8
                        spacing: 12
                        Avatar {
                            letter: stockRow.letter
                            color: "#FFECE4"
                            ink: "#B34F27"
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            AppText {
                                Layout.fillWidth: true
                                text: stockRow.name
                                textStyle: "bodyLarge"
                                font.weight: Font.Bold
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                            }
                            AppText {
                                Layout.fillWidth: true
                                text: stockRow.sku
                                textStyle: "bodySmall"
                                color: AppTheme.light.onSurfaceVariant
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                            }
                        }
                        AppText {
                            text: stockRow.stockLeft
                            textStyle: "labelLarge"
                            font.weight: Font.Bold
                            color: "#B34F27"
                            wrapMode: Text.NoWrap
                        }
                    }
                }
            }
        }
        Rectangle {
            objectName: "stockHealthy"
            Layout.fillWidth: true
            visible: attention.rows === null || attention.rows.count === 0
            implicitHeight: healthyRow.implicitHeight + 32
            radius: AppTheme.light.cardRadius
            color: "#EAF7F1"
            RowLayout {
                id: healthyRow
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                AppIcon {
                    name: "check_circle"
                    color: "#087A52"
                }
                AppText {
                    Layout.fillWidth: true
                    text: "Stock levels look healthy. No products need attention."
                    textStyle: "bodyMedium"
                }
            }
        }
    }

    component RecentSales: AppCard {
        id: receipts
        property GadgetListModel rows
        padding: 8

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            Repeater {
                model: receipts.rows
                delegate: RowLayout {
                    id: receiptRow
                    required property string title
                    required property string subtitle
                    required property string amount
                    objectName: "receiptRow"
                    Layout.fillWidth: true
                    Layout.margins: 8
                    spacing: 12
                    Avatar {
                        iconName: "receipt_long"
                        color: AppTheme.light.secondaryContainer
                        ink: "#087A52"
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        AppText {
                            Layout.fillWidth: true
                            text: receiptRow.title
                            textStyle: "bodyLarge"
                            font.weight: Font.Medium
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: receiptRow.subtitle
                            textStyle: "bodySmall"
                            color: AppTheme.light.onSurfaceVariant
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                        }
                    }
                    AppText {
                        text: receiptRow.amount
                        textStyle: "bodyLarge"
                        font.weight: Font.ExtraBold
                        wrapMode: Text.NoWrap
                    }
                }
            }
            AppText {
                objectName: "receiptsEmpty"
                Layout.fillWidth: true
                Layout.margins: 16
                visible: receipts.rows === null || receipts.rows.count === 0
                horizontalAlignment: Text.AlignHCenter
                text: "Your latest completed sales will appear here."
                color: AppTheme.light.onSurfaceVariant
            }
        }
    }

    component EmptyLanding: AppCard {
        id: landing
        signal openInventory()
        variant: "outlined"
        padding: 24

        ColumnLayout {
            anchors.fill: parent
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 64
                implicitHeight: 64
                radius: 32
                color: Qt.rgba(0x08 / 255, 0x7A / 255, 0x52 / 255, 0.12)
                AppIcon {
                    anchors.centerIn: parent
                    name: "inventory_2"
                    size: 32
                    color: "#087A52"
                }
            }
            AppText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Start with your products"
                textStyle: "titleMedium"
                font.weight: Font.Bold
            }
            AppText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Sync existing products or add stock before making your first sale."
                color: AppTheme.light.onSurfaceVariant
            }
            FilledButton {
                objectName: "openInventoryButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Open inventory"
                iconName: "inventory_2"
                onClicked: landing.openInventory()
            }
        }
    }

    RefreshableList {
        id: list
        objectName: "dashboardList"
        anchors.fill: parent
        refreshing: dashboardState.refreshing
        onRefreshRequested: dashboardState.pullToRefresh()

        model: ObjectModel {
            Item {
                width: list.width
                height: content.implicitHeight + 2 * page._padding + 8

                ColumnLayout {
                    id: content
                    x: page._padding
                    y: page._padding
                    width: parent.width - 2 * page._padding
                    spacing: 12

                    WelcomeHeader {
                        Layout.fillWidth: true
                        Layout.bottomMargin: 8
                        greeting: dashboardState.greeting
                        userLabel: dashboardState.userLabel
                        syncIcon: dashboardState.syncIcon
                        syncEnabled: dashboardState.syncEnabled
                        onSyncClicked: dashboardState.refresh()
                    }

                    Grid {
                        id: metricGrid
                        objectName: "metricGrid"
                        readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
                        Layout.fillWidth: true
                        columns: dashboardState.metricColumns(page.Window.width > 0 ? page.Window.width : page.width)
                        spacing: 12

                        Repeater {
                            model: dashboardState.metrics
                            delegate: MetricCard {
                                id: metricTileCard
                                required property metricTile modelData
                                objectName: "metricCard"
                                width: metricGrid.cellWidth
                                height: width / 1.35
                                label: modelData.label
                                value: modelData.value
                                iconName: modelData.icon
                                accent: modelData.color
                                // "Waiting to sync" opens the list of those operations.
                                interactive: modelData.action !== ""
                                onClicked: dashboardState.chooseAction(metricTileCard.modelData.action)
                                Accessible.role: interactive ? Accessible.Button : Accessible.StaticText
                                Accessible.name: modelData.label + ": " + modelData.value
                                Accessible.onPressAction: if (metricTileCard.interactive) metricTileCard.clicked()
                            }
                        }
                    }

                    SectionHeader {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        title: "Quick actions"
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Repeater {
                            // The first two side by side; the third gets a row of its own below.
                            model: 2
                            delegate: ActionCard {
                                id: pairedAction
                                required property int index
                                readonly property quickAction modelData: dashboardState.quickActions[index]
                                objectName: "action_" + modelData.action
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                Layout.preferredWidth: 1
                                title: modelData.title
                                subtitle: modelData.subtitle
                                iconName: modelData.icon
                                highlighted: modelData.highlighted
                                onClicked: dashboardState.chooseAction(pairedAction.modelData.action)
                            }
                        }
                    }
                    ActionCard {
                        readonly property quickAction action: dashboardState.quickActions[2]
                        objectName: "action_" + action.action
                        Layout.fillWidth: true
                        title: action.title
                        subtitle: action.subtitle
                        iconName: action.icon
                        highlighted: action.highlighted
                        onClicked: dashboardState.chooseAction(action.action)
                    }

                    CircularProgress {
                        objectName: "dashboardLoading"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 24
                        visible: dashboardState.loading
                    }

                    EmptyLanding {
                        objectName: "emptyLanding"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        visible: dashboardState.emptyLanding
                        onOpenInventory: dashboardState.chooseAction("inventory")
                    }

                    ColumnLayout {
                        objectName: "dashboardSections"
                        Layout.fillWidth: true
                        visible: !dashboardState.loading && !dashboardState.emptyLanding
                        spacing: 12

                        SectionHeader {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            title: "Stock attention"
                            actionText: "View inventory"
                            actionName: "viewInventoryButton"
                            onActionClicked: dashboardState.chooseAction("inventory")
                        }
                        StockAttention {
                            Layout.fillWidth: true
                            rows: dashboardState.stockAttention
                        }
                        SectionHeader {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            title: "Recent receipts"
                        }
                        RecentSales {
                            objectName: "recentSales"
                            Layout.fillWidth: true
                            rows: dashboardState.recentReceipts
                        }
                    }
                }
            }
        }
    }
}
