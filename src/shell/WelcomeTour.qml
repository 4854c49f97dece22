pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Shell

// The five-page welcome tour. It closes only through its own buttons.
AppDialog {
    id: tour

    required property WelcomeTourState tourState

    objectName: "welcomeTour"
    visible: tourState.open
    dismissible: false
    maxWidth: 520
    accessibleName: tourState.title

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        width: 56
        height: 56
        radius: 28
        color: AppTheme.light.primaryContainer
        AppIcon {
            anchors.centerIn: parent
            name: tour.tourState.iconName
            size: 30
            color: AppTheme.light.onPrimaryContainer
        }
    }
    AppText {
        objectName: "tourTitle"
        Layout.fillWidth: true
        text: tour.tourState.title
        textStyle: "headlineSmall"
        horizontalAlignment: Text.AlignHCenter
    }
    AppText {
        objectName: "tourText"
        Layout.fillWidth: true
        Layout.maximumWidth: 460
        Layout.alignment: Qt.AlignHCenter
        text: tour.tourState.text
        font.pixelSize: 16
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.45
        horizontalAlignment: Text.AlignHCenter
        color: AppTheme.light.onSurfaceVariant
    }
    Row {
        objectName: "pageMarks"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 12
        spacing: 8
        Repeater {
            model: tour.tourState.pageCount
            Rectangle {
                required property int index
                readonly property bool current: index === tour.tourState.pageIndex
                width: current ? 24 : 8
                height: 8
                radius: 4
                color: current ? AppTheme.light.primary : AppTheme.light.outlineVariant
                Behavior on width { NumberAnimation { duration: 180 } }
                Behavior on color { ColorAnimation { duration: 180 } }
            }
        }
    }

    actions: [
        TextButton {
            objectName: "tourBack"
            visible: tour.tourState.showBack
            text: "Back"
            onClicked: tour.tourState.back()
        },
        OutlinedButton {
            objectName: "tourOpenInventory"
            visible: tour.tourState.showOpenInventory
            text: "Open inventory"
            iconName: "inventory_2"
            onClicked: tour.tourState.openInventory()
        },
        FilledButton {
            objectName: "tourMain"
            text: tour.tourState.mainLabel
            onClicked: tour.tourState.advance()
        }
    ]
}
