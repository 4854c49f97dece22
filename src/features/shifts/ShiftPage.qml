pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Services
import Ostrel.Features

// "Shift and cash-up": whether the shop works in shifts, the open shift with its float, pay-ins and
// pay-outs, the X report at any time, and the close with the counted cash (the Z report). Beside
// (or below, in a narrow window) the last report as it prints.
FullScreenDialog {
    id: page

    property ApiClient api
    property LocalDatabase database
    property SyncService sync
    property ReceiptSettings receiptSettings
    readonly property var _t: AppTheme.light

    objectName: "shiftPage"
    title: "Shift and cash-up"

    ShiftState {
        id: shiftState
        objectName: "shiftState"
        api: page.api
        database: page.database
        sync: page.sync
        receiptSettings: page.receiptSettings
    }

    component Section: AppCard {
        id: section
        property string title
        default property alias content: body.data
        Layout.fillWidth: true
        padding: 16
        contentItem: ColumnLayout {
            spacing: 12
            AppText {
                Layout.fillWidth: true
                text: section.title
                textStyle: "titleMedium"
                font.weight: Font.Bold
            }
            ColumnLayout {
                id: body
                Layout.fillWidth: true
                spacing: 12
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: grid.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        GridLayout {
            id: grid
            x: 24
            y: 24
            width: parent.width - 48
            columns: width >= 900 ? 2 : 1
            columnSpacing: 24
            rowSpacing: 24

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.maximumWidth: 560
                spacing: 16

                Section {
                    title: "Shifts on this till"
                    FilterChip {
                        objectName: "shiftsRequiredChip"
                        text: "Selling needs an open shift"
                        selected: shiftState.shiftsRequired
                        enabled: !shiftState.busy
                        tooltip: "Only an administrator can change this."
                        onClicked: shiftState.setShiftsRequired(!shiftState.shiftsRequired)
                    }
                }

                Section {
                    objectName: "openShiftSection"
                    visible: shiftState.loaded && !shiftState.isOpen
                    title: "Open a shift"
                    AppText {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "Count the cash in the drawer and type it as the float."
                    }
                    AppTextField {
                        id: floatField
                        objectName: "floatField"
                        Layout.fillWidth: true
                        label: "Float"
                        leadingIcon: "payments"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        onAccepted: shiftState.openShift(floatField.text)
                    }
                    FilledButton {
                        objectName: "openShiftButton"
                        text: "Open shift"
                        iconName: "lock_open"
                        enabled: !shiftState.busy
                        onClicked: shiftState.openShift(floatField.text)
                    }
                }

                Section {
                    objectName: "currentShiftSection"
                    visible: shiftState.isOpen
                    title: "Current shift"
                    AppText {
                        objectName: "openedText"
                        Layout.fillWidth: true
                        text: shiftState.openedText
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        AppText { text: "Float"; Layout.fillWidth: true }
                        AppText { objectName: "floatText"; text: shiftState.floatText; font.weight: Font.Bold }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        AppText { text: "Expected cash in the drawer"; Layout.fillWidth: true }
                        AppText {
                            objectName: "expectedCashText"
                            text: shiftState.expectedCashText
                            font.weight: Font.Bold
                        }
                    }
                    TonalButton {
                        objectName: "xReportButton"
                        text: "X report"
                        iconName: "summarize"
                        onClicked: shiftState.takeXReport()
                    }
                }

                Section {
                    visible: shiftState.isOpen
                    title: "Pay in or pay out"
                    AppTextField {
                        id: amountField
                        objectName: "movementAmountField"
                        Layout.fillWidth: true
                        label: "Amount"
                        leadingIcon: "payments"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                    }
                    AppTextField {
                        id: reasonField
                        objectName: "movementReasonField"
                        Layout.fillWidth: true
                        label: "Reason"
                        leadingIcon: "notes"
                    }
                    RowLayout {
                        spacing: 12
                        TonalButton {
                            objectName: "payInButton"
                            text: "Pay in"
                            iconName: "add"
                            enabled: !shiftState.busy
                            onClicked: shiftState.payIn(amountField.text, reasonField.text)
                        }
                        TonalButton {
                            objectName: "payOutButton"
                            text: "Pay out"
                            iconName: "remove"
                            enabled: !shiftState.busy
                            onClicked: shiftState.payOut(amountField.text, reasonField.text)
                        }
                    }
                    Repeater {
                        model: shiftState.movements
                        delegate: RowLayout {
                            id: movementRow
                            required property shiftMovementRow modelData
                            Layout.fillWidth: true
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                AppText {
                                    Layout.fillWidth: true
                                    text: movementRow.modelData.kind + " · " + movementRow.modelData.reason
                                    elide: Text.ElideRight
                                }
                                AppText {
                                    text: movementRow.modelData.detail
                                    textStyle: "bodySmall"
                                    color: page._t.onSurfaceVariant
                                }
                            }
                            AppText { text: movementRow.modelData.amount; font.weight: Font.Bold }
                        }
                    }
                }

                Section {
                    visible: shiftState.isOpen
                    title: "Close the shift"
                    AppText {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "Count the cash in the drawer. Closing prints nothing by itself: print the Z report below."
                    }
                    AppTextField {
                        id: countedField
                        objectName: "countedField"
                        Layout.fillWidth: true
                        label: "Counted cash"
                        leadingIcon: "calculate"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                    }
                    FilledButton {
                        objectName: "closeShiftButton"
                        text: "Close shift"
                        iconName: "lock"
                        enabled: !shiftState.busy
                        onClicked: shiftState.closeShift(countedField.text)
                    }
                }
            }

            AppCard {
                objectName: "reportPanel"
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                visible: shiftState.hasReport
                padding: 16
                contentItem: ColumnLayout {
                    id: reportColumn
                    spacing: 12
                    AppText {
                        objectName: "reportTitle"
                        Layout.fillWidth: true
                        text: shiftState.reportTitle
                        textStyle: "titleMedium"
                        font.weight: Font.Bold
                    }
                    ReceiptPreview {
                        objectName: "reportPreview"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: Math.min(implicitWidth, reportColumn.width)
                        Layout.preferredHeight: implicitWidth > 0
                                                ? implicitHeight * Layout.preferredWidth / implicitWidth : 0
                        picture: shiftState.reportPicture
                        Accessible.role: Accessible.StaticText
                        Accessible.name: shiftState.reportText
                    }
                    TonalButton {
                        objectName: "printReportButton"
                        text: "Print report"
                        iconName: "print"
                        onClicked: shiftState.printReport()
                    }
                }
            }
        }
    }
}
