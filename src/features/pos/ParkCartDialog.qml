import QtQuick
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Features

// Parks the counter's cart under a name: typed, or the time it was parked when left blank. Enter
// parks, Escape keeps the cart at the counter.
AppDialog {
    id: dialog

    required property PosPageState posState

    objectName: "parkCartDialog"
    maxWidth: 400
    fullWidth: true
    iconName: "pause_circle_outline"
    iconColor: AppTheme.light.primary
    title: "Park this cart"
    onAboutToShow: {
        nameField.text = ""
        nameField.hint = dialog.posState.parkedCarts.defaultNameNow()
    }
    onOpened: nameField.forceActiveFocus()

    function park() {
        dialog.posState.park(nameField.text)
        dialog.close()
    }

    AppText {
        Layout.fillWidth: true
        text: "The cart leaves the counter and waits in Parked carts; its stock stays on the shelf."
        color: AppTheme.light.onSurfaceVariant
    }
    AppTextField {
        id: nameField
        objectName: "parkNameField"
        Layout.fillWidth: true
        label: "Name"
        leadingIcon: "label"
        maximumLength: 60
        onAccepted: dialog.park()
    }

    actions: [
        TextButton {
            objectName: "cancelParkButton"
            text: "Cancel"
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "confirmParkButton"
            text: "Park"
            iconName: "pause_circle_outline"
            enabled: dialog.posState.canPark
            onClicked: dialog.park()
        }
    ]
}
