pragma ComponentBehavior: Bound
import QtQuick
import Ostrel.Kit
import Ostrel.Features
import Ostrel.Shell
import Ostrel

// The root: a progress indicator while the stored sign-in is checked, then the sign-in screen or
// the shell; the step that connects the till to its shop's server before sign-in when one must be
// chosen. Each switch makes the screen anew; the services stay the same.
AppWindow {
    id: window

    required property TilloraAppState appState

    width: 1280
    height: 800
    // The smallest window: a small phone's width and a short laptop screen's height.
    minimumWidth: 360
    minimumHeight: 600
    visible: true
    title: "Ostrel Retail"

    BoundLoader {
        id: content
        anchors.fill: parent
        sourceComponent: {
            switch (window.appState.authenticated) {
            case TilloraAppState.SignedIn: return shellScreen
            case TilloraAppState.SignedOut: return loginScreen
            case TilloraAppState.ChoosingServer: return connectScreen
            default: return progressScreen
            }
        }
    }

    Component {
        id: progressScreen
        Item {
            objectName: "progressScreen"
            CircularProgress {
                anchors.centerIn: parent
            }
        }
    }

    Component {
        id: loginScreen
        LoginPage {
            api: window.appState.api
            onLoggedIn: window.appState.onLoggedIn()
            onChangeServerRequested: window.appState.chooseServer()
        }
    }

    Component {
        id: connectScreen
        ConnectPage {
            api: window.appState.api
            preferences: window.appState.preferences
            database: window.appState.database
            proposedAddress: window.appState.proposedServer
            checkAtOnce: window.appState.checksProposedServer
            canCancel: window.appState.serverAddress !== ""
            onConnected: (address, confirmedFingerprint) => window.appState.useServer(address, confirmedFingerprint)
            onCancelled: window.appState.keepServer()
        }
    }

    Component {
        id: shellScreen
        HomeShell {
            api: window.appState.api
            database: window.appState.database
            sync: window.appState.sync
            preferences: window.appState.preferences
            firstArea: window.appState.firstArea
        }
    }

    Component.onCompleted: appState.checkAuthentication()
}
