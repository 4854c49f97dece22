pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Shell

// The keyboard shortcuts, one row each: the keys, then what they do. Opens as soon as it is made.
AppDialog {
    id: dialog

    // From the shell's state.
    property list<keyboardShortcutEntry> shortcuts

    objectName: "shortcutsDialog"
    maxWidth: 440
    iconName: "keyboard"
    iconColor: AppTheme.light.primary
    title: "Keyboard shortcuts"
    Component.onCompleted: open()

    GridLayout {
        objectName: "shortcutRows"
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 24
        rowSpacing: 12

        Repeater {
            model: dialog.shortcuts
            delegate: AppText {
                required property keyboardShortcutEntry modelData
                required property int index
                // Laid out in pairs: the keys in the first column, the action in the second.
                Layout.row: index
                Layout.column: 0
                text: modelData.keys
                textStyle: "labelLarge"
                font.weight: Font.Bold
                color: AppTheme.light.primary
                wrapMode: Text.NoWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.keys + ": " + modelData.action
            }
        }
        Repeater {
            model: dialog.shortcuts
            delegate: AppText {
                required property keyboardShortcutEntry modelData
                required property int index
                objectName: "shortcutAction"
                Layout.row: index
                Layout.column: 1
                Layout.fillWidth: true
                text: modelData.action
                textStyle: "bodyMedium"
                Accessible.ignored: true
            }
        }
    }

    actions: [
        TextButton {
            objectName: "closeShortcutsButton"
            text: "Close"
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: dialog.close()
        }
    ]
}
