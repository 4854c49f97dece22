pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQml.Models
import Ostrel.Kit
import Ostrel.Features

// One document in full, in a draggable sheet: header with the status chip and its menu, the
// counterparty, the items and totals, the notes, and the print button; plus the top notice that
// reports a failed print. Opens as soon as it is made; closing it ends the document's view.
DraggableSheet {
    id: sheet
    objectName: "documentSheet"

    required property DocumentDetailState detailState
    readonly property var _t: AppTheme.light

    accessibleName: detailState.typeLabel + " " + detailState.number
    initialFraction: 0.9
    minFraction: 0.55
    maxFraction: 0.97

    Component.onCompleted: open()
    onClosed: detailState.close()

    // The view's first frame starts an automatic print.
    Connections {
        target: sheet.opened ? sheet.parent.Window.window : null
        function onFrameSwapped() { sheet.detailState.firstFrameShown() }
    }

    component DetailRow: RowLayout {
        property string label
        property string value
        property bool emphasized: false
        spacing: 12
        AppText {
            Layout.fillWidth: true
            text: parent.label
            textStyle: parent.emphasized ? "titleMedium" : "bodyMedium"
            font.weight: parent.emphasized ? Font.Bold : Font.Normal
            color: parent.emphasized ? sheet._t.ink : sheet._t.onSurfaceVariant
        }
        AppText {
            text: parent.value
            textStyle: parent.emphasized ? "titleLarge" : "bodyMedium"
            font.weight: parent.emphasized ? Font.Black : Font.DemiBold
            wrapMode: Text.NoWrap
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: sheet._t.outlineVariant
    }

    ColumnLayout {
        x: 20
        width: sheet.width - 40
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    Layout.fillWidth: true
                    text: sheet.detailState.typeLabel
                    textStyle: "titleSmall"
                    font.weight: Font.Bold
                    color: sheet._t.primary
                }
                AppText {
                    objectName: "documentNumber"
                    Layout.fillWidth: true
                    text: sheet.detailState.number
                    textStyle: "headlineSmall"
                    font.weight: Font.Black
                }
            }
            AppChip {
                id: statusChip
                objectName: "statusChip"
                text: sheet.detailState.statusText
                trailingIconName: "arrow_drop_down"
                tooltip: "Change status"
                onClicked: statusMenu.popup(statusChip, statusChip.width - statusMenu.width, statusChip.height)
            }
        }

        AppCard {
            Layout.fillWidth: true
            padding: 16
            contentItem: ColumnLayout {
                spacing: 6
                AppText {
                    Layout.fillWidth: true
                    text: sheet.detailState.counterpartyName
                    textStyle: "titleMedium"
                    font.weight: Font.Bold
                }
                AppText {
                    objectName: "phoneLine"
                    Layout.fillWidth: true
                    visible: sheet.detailState.phoneShown
                    text: sheet.detailState.phone
                    color: sheet._t.onSurfaceVariant
                }
                AppText {
                    objectName: "emailLine"
                    Layout.fillWidth: true
                    visible: sheet.detailState.emailShown
                    text: sheet.detailState.email
                    color: sheet._t.onSurfaceVariant
                }
                Divider { Layout.topMargin: 4; Layout.bottomMargin: 4 }
                DetailRow { Layout.fillWidth: true; label: "Issue date"; value: sheet.detailState.issueDate }
                DetailRow {
                    objectName: "dueDateRow"
                    Layout.fillWidth: true
                    visible: sheet.detailState.dueDateShown
                    label: "Due / expiry"
                    value: sheet.detailState.dueDate
                }
            }
        }

        AppCard {
            Layout.fillWidth: true
            padding: 16
            contentItem: ColumnLayout {
                spacing: 10
                Repeater {
                    model: sheet.detailState.items
                    RowLayout {
                        id: itemRow
                        required property documentItemLine modelData
                        Layout.fillWidth: true
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            AppText {
                                Layout.fillWidth: true
                                text: itemRow.modelData.description
                                textStyle: "bodyLarge"
                                font.weight: Font.Bold
                            }
                            AppText {
                                Layout.fillWidth: true
                                text: itemRow.modelData.detail
                                textStyle: "bodySmall"
                                color: sheet._t.onSurfaceVariant
                            }
                        }
                        AppText {
                            text: itemRow.modelData.lineTotal
                            font.weight: Font.Black
                            wrapMode: Text.NoWrap
                        }
                    }
                }
                Divider {}
                DetailRow { Layout.fillWidth: true; label: "Subtotal"; value: sheet.detailState.subtotalText }
                DetailRow { Layout.fillWidth: true; label: "Discount"; value: sheet.detailState.discountText }
                DetailRow { Layout.fillWidth: true; label: "Tax"; value: sheet.detailState.taxText }
                Divider {}
                DetailRow { Layout.fillWidth: true; label: "Total"; value: sheet.detailState.totalText; emphasized: true }
            }
        }

        AppCard {
            objectName: "notesCard"
            Layout.fillWidth: true
            visible: sheet.detailState.notesShown
            padding: 16
            contentItem: ColumnLayout {
                spacing: 6
                AppText { text: "Notes and terms"; textStyle: "titleSmall"; font.weight: Font.Bold }
                AppText { Layout.fillWidth: true; text: sheet.detailState.notes }
            }
        }

        FilledButton {
            objectName: "printButton"
            Layout.fillWidth: true
            Layout.bottomMargin: 24
            iconName: "print"
            text: sheet.detailState.printButtonText
            enabled: !sheet.detailState.printing
            onClicked: sheet.detailState.printDocument()
        }
    }

    AppMenu {
        id: statusMenu
        objectName: "statusMenu"
        Instantiator {
            model: sheet.detailState.statusOptions
            delegate: AppMenuItem {
                required property documentChoice modelData
                objectName: "status_" + modelData.value
                text: modelData.label
                highlightedEntry: modelData.value === sheet.detailState.currentStatus
                onTriggered: sheet.detailState.changeStatus(modelData.value)
            }
            onObjectAdded: (index, object) => statusMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => statusMenu.removeItem(object)
        }
    }

    OverlayNotice {
        objectName: "topNotice"
        z: 100
        visible: sheet.detailState.noticeShown
        message: sheet.detailState.noticeText
        onCloseRequested: sheet.detailState.closeNotice()
    }
}
