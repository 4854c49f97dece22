pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Features

// The carts parked at this till, the longest parked first: resume one into the counter, or throw
// it away. Up and Down choose a cart, Enter resumes it.
AppDialog {
    id: dialog

    required property PosPageState posState
    // A parked cart comes back only into an empty counter.
    readonly property bool canResume: posState.cartLines.count === 0 && !posState.checkingOut

    objectName: "parkedCartsDialog"
    maxWidth: 520
    fullWidth: true
    iconName: "restore"
    iconColor: AppTheme.light.primary
    title: "Parked carts"
    onOpened: list.forceActiveFocus()

    function resume(id: string) {
        dialog.posState.resume(id)
        dialog.close()
    }

    AppText {
        objectName: "noParkedCartsText"
        Layout.fillWidth: true
        visible: list.count === 0
        text: "No carts are parked."
        color: AppTheme.light.onSurfaceVariant
    }
    AppText {
        objectName: "cartInUseText"
        Layout.fillWidth: true
        visible: list.count > 0 && dialog.posState.cartLines.count > 0
        text: "The counter holds a cart: park or check it out before resuming another."
        color: AppTheme.light.error
    }

    ListView {
        id: list
        objectName: "parkedCartList"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, 360)
        visible: count > 0
        clip: true
        spacing: 4
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        model: dialog.posState.parkedCarts.entries
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: "Parked carts"
        Keys.onReturnPressed: list.resumeCurrent()
        Keys.onEnterPressed: list.resumeCurrent()

        function resumeCurrent() {
            const id = dialog.posState.parkedCarts.idAt(list.currentIndex)
            if (id !== "" && dialog.canResume) {
                dialog.resume(id)
            }
        }

        delegate: ParkedCartRow {}
    }

    // One parked cart: its name, when and by whom, how many items; resume and discard.
    component ParkedCartRow: Rectangle {
        id: row

        required property string cartId
        required property string name
        required property string detail
        required property string parkedAtText
        required property int index

        objectName: "parkedCart_" + index
        width: ListView.view.width
        implicitHeight: content.implicitHeight + 16
        radius: 12
        color: ListView.isCurrentItem && list.activeFocus ? AppTheme.light.secondaryContainer
                                                          : "transparent"
        Accessible.role: Accessible.ListItem
        Accessible.name: name + ", parked " + parkedAtText + ", " + detail

        RowLayout {
            id: content
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            width: parent.width - 24
            spacing: 8

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                AppText {
                    objectName: "parkedName"
                    Layout.fillWidth: true
                    text: row.name
                    textStyle: "titleMedium"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppText {
                    objectName: "parkedDetail"
                    Layout.fillWidth: true
                    text: row.parkedAtText + " · " + row.detail
                    textStyle: "bodySmall"
                    color: AppTheme.light.onSurfaceVariant
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            TonalButton {
                objectName: "resumeButton"
                text: "Resume"
                iconName: "restore"
                enabled: dialog.canResume
                Accessible.name: "Resume " + row.name
                onClicked: dialog.resume(row.cartId)
            }
            IconButton {
                objectName: "discardButton"
                iconName: "delete_outline"
                tooltip: "Discard parked cart"
                Accessible.name: tooltip + ", " + row.name
                onClicked: dialog.posState.parkedCarts.discard(row.cartId)
            }
        }
    }

    actions: [
        TextButton {
            objectName: "closeParkedCartsButton"
            text: "Close"
            onClicked: dialog.close()
        }
    ]
}
