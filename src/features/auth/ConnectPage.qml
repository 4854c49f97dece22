import QtQuick
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Services
import Ostrel.Features

// "Connect to your shop": the server's address, then its certificate. A shop's own certificate
// shows its SHA-256 fingerprint for the owner to compare with what the server printed; a
// certificate that differs from the one confirmed before is refused and says so.
Item {
    id: page

    property ApiClient api
    property Preferences preferences
    property LocalDatabase database
    // The address the step starts with, checked at once when `checkAtOnce` (the command line).
    property string proposedAddress
    property bool checkAtOnce: false
    // Whether there is a server to go back to without a change.
    property bool canCancel: false
    readonly property alias pageState: screenState

    signal connected(string address, string confirmedFingerprint)
    signal cancelled()

    ConnectPageState {
        id: screenState
        api: page.api
        preferences: page.preferences
        database: page.database
        onConnected: (address, confirmedFingerprint) => page.connected(address, confirmedFingerprint)
    }

    // The screenshots' stages: "certificate", "changed", "waiting" or "error".
    function openDemo(name: string) {
        const address = "https://192.168.1.20:8443"
        const fingerprint = "92:A0:DF:A8:12:60:34:10:B0:12:2D:AD:BC:62:39:AA:F4:A7:EE:54:AB:F7:98:1D:4C:AB:56:0F:EF:5F:03:FF"
        if (name === "certificate")
            screenState.showPreview(ConnectPageState.ConfirmCertificate, address, fingerprint, "")
        else if (name === "changed")
            screenState.showPreview(ConnectPageState.CertificateChanged, address, fingerprint, "")
        else if (name === "waiting")
            screenState.showPreview(ConnectPageState.OperationsWaiting, address, "",
                                    "3 sales or stock changes wait for https://old-server.example:8443. They stay waiting on this till and are sent only when it is pointed back there.")
        else if (name === "error") {
            screenState.addressText = "http://shop"
            screenState.check()
        }
    }

    Component.onCompleted: {
        screenState.addressText = page.proposedAddress
        if (page.checkAtOnce)
            screenState.check()
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.light.surface
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.margins: 24
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            objectName: "connectStep"
            width: Math.min(scroller.width, 480)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(0, (scroller.height - implicitHeight) / 2)
            spacing: 14

            AppIcon {
                name: "storefront"
                size: 40
                color: AppTheme.light.seed
            }
            AppText {
                objectName: "connectTitle"
                Layout.fillWidth: true
                text: "Connect to your shop"
                font.pixelSize: 28
                font.weight: Font.Black
            }

            // The address.
            ColumnLayout {
                visible: screenState.stage === ConnectPageState.EnterAddress
                Layout.fillWidth: true
                spacing: 14

                AppText {
                    Layout.fillWidth: true
                    text: "Enter the address of your shop's server. The owner has it from setting the server up."
                    textStyle: "bodyMedium"
                    color: AppTheme.light.onSurfaceVariant
                }
                AppTextField {
                    objectName: "addressField"
                    Layout.fillWidth: true
                    label: "Server address"
                    hint: "https://192.168.1.20:8443"
                    leadingIcon: "dns"
                    text: screenState.addressText
                    onTextEdited: screenState.addressText = text
                    onAccepted: screenState.check()
                }
                Notice {
                    objectName: "connectError"
                    visible: screenState.errorText !== ""
                    text: screenState.errorText
                }
                FilledButton {
                    objectName: "connectButton"
                    Layout.fillWidth: true
                    implicitHeight: 50
                    text: "Connect"
                    busy: screenState.busy
                    onClicked: screenState.check()
                }
                TextButton {
                    objectName: "cancelButton"
                    visible: page.canCancel
                    Layout.alignment: Qt.AlignHCenter
                    text: "Keep the current server"
                    onClicked: page.cancelled()
                }
            }

            // A certificate to compare, or one that changed.
            ColumnLayout {
                visible: screenState.stage === ConnectPageState.ConfirmCertificate
                         || screenState.stage === ConnectPageState.CertificateChanged
                Layout.fillWidth: true
                spacing: 14

                Notice {
                    objectName: "certificateChanged"
                    visible: screenState.stage === ConnectPageState.CertificateChanged
                    text: "The server at " + screenState.checkedAddress + " shows a different certificate from the one confirmed on this till, so it is refused. Confirm the new one only if the shop's owner made a new certificate and its fingerprint matches the one the server printed."
                }
                AppText {
                    objectName: "certificateIntro"
                    visible: screenState.stage === ConnectPageState.ConfirmCertificate
                    Layout.fillWidth: true
                    text: "The server at " + screenState.checkedAddress + " uses the shop's own certificate. Compare its SHA-256 fingerprint with the one the server printed when it was set up, and confirm only if they are the same."
                    textStyle: "bodyMedium"
                }
                AppCard {
                    Layout.fillWidth: true
                    variant: "outlined"
                    padding: 14
                    radius: 12
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 6
                        AppText {
                            text: "SHA-256 fingerprint"
                            textStyle: "labelMedium"
                            color: AppTheme.light.onSurfaceVariant
                        }
                        AppText {
                            objectName: "fingerprintText"
                            Layout.fillWidth: true
                            text: screenState.fingerprint
                            font.family: "monospace"
                            font.pixelSize: 15
                            wrapMode: Text.WrapAnywhere
                        }
                    }
                }
                FilledButton {
                    objectName: "confirmCertificateButton"
                    Layout.fillWidth: true
                    implicitHeight: 50
                    text: screenState.stage === ConnectPageState.CertificateChanged
                          ? "The new fingerprint matches: confirm it" : "They match: confirm"
                    busy: screenState.busy
                    onClicked: screenState.confirmCertificate()
                }
                TextButton {
                    objectName: "backButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Back"
                    onClicked: screenState.back()
                }
            }

            // Operations that wait for the server the till leaves.
            ColumnLayout {
                visible: screenState.stage === ConnectPageState.OperationsWaiting
                Layout.fillWidth: true
                spacing: 14

                AppText {
                    objectName: "waitingNotice"
                    Layout.fillWidth: true
                    text: screenState.waitingNotice
                    textStyle: "bodyMedium"
                }
                FilledButton {
                    objectName: "keepWaitingButton"
                    Layout.fillWidth: true
                    implicitHeight: 50
                    text: "Keep them waiting and connect to " + screenState.checkedAddress
                    onClicked: screenState.keepWaitingAndConnect()
                }
                TextButton {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Back"
                    onClicked: screenState.back()
                }
            }
        }
    }

    // A message in the error colours.
    component Notice: AppCard {
        id: notice
        property string text

        Layout.fillWidth: true
        variant: "outlined"
        padding: 12
        radius: 12
        color: Qt.rgba(AppTheme.light.error.r, AppTheme.light.error.g, AppTheme.light.error.b, 0.08)
        borderColor: Qt.rgba(AppTheme.light.error.r, AppTheme.light.error.g, AppTheme.light.error.b, 0.25)
        RowLayout {
            anchors.fill: parent
            spacing: 10
            AppIcon {
                Layout.alignment: Qt.AlignTop
                name: "error_outline"
                size: 20
                color: AppTheme.light.error
            }
            AppText {
                Layout.fillWidth: true
                text: notice.text
                color: AppTheme.light.error
            }
        }
    }
}
