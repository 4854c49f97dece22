import QtQuick
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Shell

// The offered update. A mandatory one closes neither on a click outside nor on Escape.
AppDialog {
    id: dialog

    required property UpdateDialogState dialogState

    objectName: "updateDialog"
    visible: dialogState.open
    dismissible: !dialogState.mandatory
    maxWidth: 420
    iconName: dialogState.iconName
    iconSize: 36
    iconColor: AppTheme.light.primary
    title: dialogState.title
    onClosed: dialogState.dismissed()

    AppText {
        Layout.fillWidth: true
        text: dialog.dialogState.readyText
        textStyle: "bodyLarge"
        font.weight: Font.Bold
    }
    AppText {
        objectName: "whatsNewHeading"
        Layout.fillWidth: true
        visible: dialog.dialogState.showReleaseNotes
        text: "What’s new"
        textStyle: "titleSmall"
        font.weight: Font.ExtraBold
    }
    AppText {
        objectName: "releaseNotes"
        Layout.fillWidth: true
        visible: dialog.dialogState.showReleaseNotes
        text: dialog.dialogState.releaseNotes
    }
    AppText {
        objectName: "mandatoryNote"
        Layout.fillWidth: true
        visible: dialog.dialogState.mandatory
        text: "Install this update to continue using Ostrel Retail."
        font.weight: Font.Bold
        color: AppTheme.light.error
    }

    actions: [
        TextButton {
            objectName: "remindLaterButton"
            visible: !dialog.dialogState.mandatory
            text: "Remind me later"
            onClicked: dialog.dialogState.remindLater()
        },
        FilledButton {
            objectName: "downloadButton"
            text: "Download update"
            iconName: "download"
            busy: dialog.dialogState.busy
            onClicked: dialog.dialogState.download()
        }
    ]
}
