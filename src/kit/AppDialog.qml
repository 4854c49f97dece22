import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ostrel.Kit

// A modal basic dialog: optional icon, title, content (children) and action buttons at the end.
// `dismissible: false` keeps it open on a click outside and on Escape.
T.Dialog {
    id: control

    property string iconName
    property color iconColor: AppTheme.light.secondary
    property real iconSize: 24
    property bool dismissible: true
    property bool closeOnOutsideClick: dismissible
    property real maxWidth: 560
    // A form takes its full width (maxWidth, within the window's margins) rather than its
    // content's, so fields side by side get room to show what is typed.
    property bool fullWidth: false
    // What a screen reader calls the dialog: its title, unless the content shows its own.
    property string accessibleName: title
    // Buttons, usually TextButton and FilledButton, laid out right-aligned in a row.
    property alias actions: actionRow.data
    default property alias content: body.data

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: (dismissible ? T.Popup.CloseOnEscape : T.Popup.NoAutoClose)
                 | (closeOnOutsideClick ? T.Popup.CloseOnPressOutside : T.Popup.NoAutoClose)
    width: Math.min(fullWidth ? maxWidth : Math.max(280, implicitWidth), maxWidth,
                    parent ? parent.width - 48 : maxWidth)
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 24
    topPadding: 24
    bottomPadding: 24

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
        NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }

    contentItem: ColumnLayout {
        spacing: 16

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            visible: control.iconName !== ""
            name: control.iconName
            size: control.iconSize
            color: control.iconColor
        }
        AppText {
            Layout.fillWidth: true
            visible: control.title !== ""
            text: control.title
            textStyle: "headlineSmall"
            horizontalAlignment: control.iconName !== "" ? Text.AlignHCenter : Text.AlignLeft
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 12
        }
        Row {
            id: actionRow
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 8
            visible: children.length > 0
            spacing: 8
        }
    }

    background: Rectangle {
        radius: 28
        color: AppTheme.light.surfaceContainerHigh
    }

    T.Overlay.modal: ModalBackdrop {}

    // A screen reader sees the popup's own item (the parent of the content), a dialog.
    Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => control.accessibleName)
}
