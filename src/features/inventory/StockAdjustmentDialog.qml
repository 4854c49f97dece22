import QtQuick
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Features

// The stock adjustment of one product: receive or remove, how many units, and why. Nothing is
// checked while it is open; a tap outside closes it like "Cancel".
AppDialog {
    id: dialog

    required property StockAdjustmentState dialogState

    readonly property color _green: "#087A52"

    objectName: "stockAdjustmentDialog"
    visible: dialogState.open
    maxWidth: 430
    iconName: "inventory"
    iconSize: 32
    iconColor: _green
    title: dialogState.title
    onOpened: quantityField.forceActiveFocus()
    onClosed: dialogState.cancel()

    Rectangle {
        objectName: "currentStockBox"
        Layout.fillWidth: true
        implicitHeight: 52
        radius: 14
        color: Qt.rgba(dialog._green.r, dialog._green.g, dialog._green.b, 0.08)
        border.width: 1
        border.color: Qt.rgba(dialog._green.r, dialog._green.g, dialog._green.b, 0.20)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            AppText {
                Layout.fillWidth: true
                text: "Current stock"
            }
            AppText {
                objectName: "currentStockText"
                text: dialog.dialogState.currentStockText
                font.weight: Font.Bold
                wrapMode: Text.NoWrap
            }
        }
    }

    SegmentedButtons {
        objectName: "movementSegments"
        Layout.fillWidth: true
        segments: dialog.dialogState.movements
        currentIndex: dialog.dialogState.movementIndex
        onActivated: index => dialog.dialogState.movementIndex = index
    }

    AppTextField {
        id: quantityField
        objectName: "quantityField"
        Layout.fillWidth: true
        Layout.topMargin: 4
        label: "Quantity"
        hint: "Enter number of units"
        leadingIcon: "numbers"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        nextField: reasonField
        text: dialog.dialogState.quantityText
        onTextEdited: dialog.dialogState.quantityText = text
    }

    AppTextField {
        id: reasonField
        objectName: "reasonField"
        Layout.fillWidth: true
        label: "Reason or reference"
        hint: "Supplier delivery, damage, correction…"
        leadingIcon: "notes"
        text: dialog.dialogState.reasonText
        onTextEdited: dialog.dialogState.reasonText = text
    }

    actions: [
        TextButton {
            objectName: "cancelButton"
            text: "Cancel"
            onClicked: dialog.dialogState.cancel()
        },
        FilledButton {
            objectName: "updateStockButton"
            text: "Update stock"
            onClicked: dialog.dialogState.confirm()
        }
    ]
}
