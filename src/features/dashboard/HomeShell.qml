import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel

// The signed-in shell (a plain first version).
Item {
    id: shell

    property ApiClient api
    property LocalDatabase database
    property SyncService sync
    signal logout()

    HomeShellState {
        id: state
        api: shell.api
        sync: shell.sync
        onLogoutRequested: shell.logout()
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16
        Label {
            objectName: "shellTitle"
            text: "Ostrel Retail"
            font.pixelSize: 28
            font.bold: true
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "You are signed in."
            Layout.alignment: Qt.AlignHCenter
        }
        Button {
            objectName: "signOutButton"
            text: "Sign out"
            Layout.alignment: Qt.AlignHCenter
            onClicked: state.signOut()
        }
    }
}
