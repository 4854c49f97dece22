pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Shell

// The operations recorded on this device that have not reached the server, oldest first, with
// "Sync now". Read-only. The list is a ListView, so a long outbox makes only the rows in sight.
// Opens as soon as it is made; closing it tells the state.
BottomSheet {
    id: sheet
    objectName: "pendingSheet"
    accessibleName: "Waiting to sync"

    required property PendingOperationsState pendingState
    readonly property var _t: AppTheme.light

    maxWidth: 720
    // A fixed height, whatever the list holds: rows that arrive while the sheet rises, or leave
    // after "Sync now", do not move it.
    implicitHeight: parent ? Math.round(parent.height * 0.7) : 560
    Component.onCompleted: open()
    onClosed: pendingState.close()

    ColumnLayout {
        x: 20
        width: sheet.width - 40
        spacing: 12

        ColumnLayout {
            id: header
            Layout.fillWidth: true
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppText {
                    objectName: "pendingTitle"
                    Layout.fillWidth: true
                    text: "Waiting to sync"
                    textStyle: "titleLarge"
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text + ", " + sheet.pendingState.countText
                }
                AppBadge {
                    objectName: "pendingCount"
                    variant: "soft"
                    color: "#7B5DA7"
                    text: sheet.pendingState.countText
                    Accessible.ignored: true
                }
                FilledButton {
                    objectName: "pendingSyncButton"
                    text: "Sync now"
                    iconName: "sync"
                    busy: sheet.pendingState.syncing
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    onClicked: sheet.pendingState.syncNow()
                }
            }
            LinearProgress {
                Layout.fillWidth: true
                visible: sheet.pendingState.loading || sheet.pendingState.syncing
            }
            AppText {
                objectName: "pendingMessage"
                Layout.fillWidth: true
                visible: text !== ""
                text: sheet.pendingState.message
                textStyle: "bodyMedium"
                color: sheet._t.error
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            AppText {
                objectName: "pendingEmpty"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                visible: sheet.pendingState.showsEmptyText
                horizontalAlignment: Text.AlignHCenter
                text: "Nothing is waiting to sync."
                color: sheet._t.onSurfaceVariant
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        ListView {
            id: list
            objectName: "pendingList"
            Layout.fillWidth: true
            // The rest of the sheet, less the header and the margins.
            Layout.preferredHeight: Math.max(0, sheet.height - sheet.topPadding
                                                - header.implicitHeight - 12 - 16)
            visible: count > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: sheet.pendingState.operations
            Accessible.role: Accessible.List
            Accessible.name: "Operations waiting to sync"

            delegate: Item {
                id: row
                required property string kind
                required property string icon
                required property string time
                required property string summary
                required property string attempts
                required property string error
                required property bool refused
                required property string accessibleText

                objectName: "pendingRow"
                width: ListView.view.width
                implicitHeight: content.implicitHeight + 20
                Accessible.role: Accessible.ListItem
                Accessible.name: accessibleText

                RowLayout {
                    id: content
                    y: 10
                    width: parent.width
                    spacing: 12

                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 40
                        implicitHeight: 40
                        radius: 20
                        color: sheet._t.secondaryContainer
                        AppIcon {
                            anchors.centerIn: parent
                            name: row.icon
                            size: 20
                            color: sheet._t.primary
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            AppText {
                                objectName: "pendingKind"
                                Layout.fillWidth: true
                                text: row.kind
                                textStyle: "bodyLarge"
                                font.weight: Font.Bold
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                                Accessible.ignored: true
                            }
                            AppText {
                                text: row.time
                                textStyle: "bodySmall"
                                color: sheet._t.onSurfaceVariant
                                wrapMode: Text.NoWrap
                                Accessible.ignored: true
                            }
                        }
                        AppText {
                            objectName: "pendingSummary"
                            Layout.fillWidth: true
                            text: row.summary
                            textStyle: "bodyMedium"
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: row.attempts
                            textStyle: "bodySmall"
                            color: sheet._t.onSurfaceVariant
                            Accessible.ignored: true
                        }
                        AppText {
                            objectName: "pendingError"
                            Layout.fillWidth: true
                            visible: row.refused
                            text: row.error
                            textStyle: "bodySmall"
                            color: sheet._t.error
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: sheet._t.outlineVariant
                }
            }
        }
    }
}
