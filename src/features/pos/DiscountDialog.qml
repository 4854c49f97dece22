import QtQuick
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Features

// A discount on one line of the cart, or on the whole sale: an amount or a percentage. Beyond the
// cashier's limit it asks for an administrator's user name and password before it is given.
AppDialog {
    id: dialog

    required property PosPageState posState
    // The line's product, or empty for the whole sale; and what the title names.
    property string productId
    property string targetName
    property bool percent: false
    readonly property DiscountDesk desk: posState.discounts

    // Opens for a line (a product id and its name) or, with none, for the whole sale.
    function openFor(lineId: string, lineName: string) {
        dialog.productId = lineId
        dialog.targetName = lineName
        dialog.percent = false
        valueField.text = ""
        approverField.text = ""
        passwordField.text = ""
        dialog.desk.reset()
        dialog.open()
    }
    function apply() {
        dialog.desk.give(dialog.productId, valueField.text, dialog.percent, approverField.text,
                         passwordField.text)
    }

    objectName: "discountDialog"
    maxWidth: 420
    fullWidth: true
    iconName: "local_offer"
    iconColor: AppTheme.light.primary
    title: dialog.productId === "" ? "Discount on the sale" : "Discount on " + dialog.targetName
    onOpened: valueField.forceActiveFocus()

    Connections {
        target: dialog.desk
        function onGiven() { dialog.close() }
    }

    SegmentedButtons {
        objectName: "discountKind"
        Layout.fillWidth: true
        segments: [{ label: "Amount" }, { label: "Percentage" }]
        currentIndex: dialog.percent ? 1 : 0
        onActivated: index => dialog.percent = index === 1
    }
    AppTextField {
        id: valueField
        objectName: "discountValueField"
        Layout.fillWidth: true
        label: dialog.percent ? "Percentage off" : "Amount off"
        hint: dialog.percent ? "10" : "500"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onAccepted: dialog.apply()
    }
    AppText {
        objectName: "discountLimitText"
        Layout.fillWidth: true
        text: dialog.desk.limitText
        textStyle: "bodySmall"
        color: AppTheme.light.onSurfaceVariant
    }
    AppTextField {
        id: approverField
        objectName: "approverField"
        visible: dialog.desk.needsApproval
        Layout.fillWidth: true
        label: "Administrator's user name"
        leadingIcon: "person"
        nextField: passwordField
    }
    AppTextField {
        id: passwordField
        objectName: "approverPasswordField"
        visible: dialog.desk.needsApproval
        Layout.fillWidth: true
        label: "Administrator's password"
        leadingIcon: "lock"
        obscured: true
        onAccepted: dialog.apply()
    }
    AppText {
        objectName: "discountError"
        Layout.fillWidth: true
        visible: text !== ""
        text: dialog.desk.error
        color: AppTheme.light.error
    }

    actions: [
        TextButton {
            objectName: "cancelDiscountButton"
            text: "Cancel"
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "applyDiscountButton"
            text: dialog.desk.needsApproval ? "Approve and apply" : "Apply"
            enabled: !dialog.desk.busy
            onClicked: dialog.apply()
        }
    ]
}
