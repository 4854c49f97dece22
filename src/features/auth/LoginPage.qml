pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Services
import Ostrel.Features

// The sign-in screen. Wide windows show the feature panel beside the form; narrow ones one
// scrolling column. The state object lives outside both layouts, so typed text, busy, error and
// password visibility survive a switch between them.
Item {
    id: page

    property ApiClient api
    readonly property alias pageState: screenState
    readonly property bool wide: screenState.isWideLayout(width)

    signal loggedIn()
    // The user asks to connect the till to another server.
    signal changeServerRequested()

    // Colours of the dark feature panel.
    readonly property color panelTop: "#17211B"
    readonly property color panelBottom: "#0C1A13"

    LoginPageState {
        id: screenState
        api: page.api
        onLoggedIn: page.loggedIn()
        onChangeServerRequested: page.changeServerRequested()
    }

    BoundLoader {
        anchors.fill: parent
        sourceComponent: page.wide ? wideLayout : narrowLayout
    }

    Component {
        id: wideLayout
        RowLayout {
            objectName: "wideLayout"
            spacing: 0

            FeaturePanel {
                Layout.fillHeight: true
                Layout.preferredWidth: 6
                Layout.fillWidth: true
                loginState: screenState
                compact: screenState.isCompactPanel(page.height)
            }
            Rectangle {
                Layout.fillHeight: true
                Layout.preferredWidth: 4
                Layout.fillWidth: true
                color: "white"

                Flickable {
                    id: formScroller
                    anchors.fill: parent
                    anchors.margins: 36
                    contentWidth: width
                    contentHeight: Math.max(height, wideForm.implicitHeight)
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true

                    LoginForm {
                        id: wideForm
                        width: Math.min(formScroller.width, 430)
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: Math.max(0, (formScroller.height - implicitHeight) / 2)
                        loginState: screenState
                        compact: false
                    }
                }
            }
        }
    }

    Component {
        id: narrowLayout
        PhoneLanding {
            objectName: "narrowLayout"
            loginState: screenState
        }
    }

    // The word mark "Tillora POS", its last word in the accent green.
    component Brand: Row {
        id: brand
        property bool dark: false
        spacing: 10

        Rectangle {
            width: 36
            height: 36
            radius: 11
            color: AppTheme.light.seed
            anchors.verticalCenter: parent.verticalCenter
            AppIcon {
                anchors.centerIn: parent
                name: "storefront"
                size: 22
                color: "white"
            }
        }
        Text {
            objectName: "brandMark"
            Accessible.role: Accessible.StaticText
            Accessible.name: "Tillora POS"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.StyledText
            text: "Tillora <font color=\"" + AppTheme.light.seed + "\">POS</font>"
            color: brand.dark ? "white" : AppTheme.light.ink
            font.family: AppTheme.light.fontFamily
            font.pixelSize: 24
            font.weight: Font.Black
        }
    }

    // One feature: its icon in a tinted square beside the title and the description. The card
    // is at least as tall as its text needs; when its owner makes it shorter (a panel that is
    // full), the description gives up lines, ending in an ellipsis, and nothing leaves the card.
    component FeatureCard: AppCard {
        id: card
        property loginFeature feature
        property bool dark: false
        // Smaller type, icon and spacing for the compact feature panel.
        property bool compact: false
        // The least height that still shows the title and one line of the description.
        readonly property real minimumHeight: topPadding + bottomPadding
                                              + Math.max(iconBox.implicitHeight,
                                                         title.implicitHeight + texts.spacing
                                                         + descriptionLine.height)

        objectName: "featureCard"
        variant: "outlined"
        padding: compact ? 12 : 14
        radius: 16
        clip: true
        color: dark ? Qt.rgba(1, 1, 1, 0.07) : "white"
        borderColor: dark ? Qt.rgba(1, 1, 1, 0.10) : "#E4EAE6"

        FontMetrics {
            id: descriptionLine
            font: description.font
        }

        RowLayout {
            anchors.fill: parent
            spacing: card.compact ? 10 : 12

            Rectangle {
                id: iconBox
                Layout.alignment: Qt.AlignTop
                implicitWidth: card.compact ? 34 : 40
                implicitHeight: implicitWidth
                radius: card.compact ? 10 : 12
                color: card.dark ? Qt.rgba(0.24, 0.86, 0.59, 0.16)
                                 : Qt.rgba(AppTheme.light.seed.r, AppTheme.light.seed.g, AppTheme.light.seed.b, 0.10)
                AppIcon {
                    anchors.centerIn: parent
                    name: card.feature.icon
                    size: card.compact ? 19 : 22
                    color: card.dark ? "#3DDC97" : AppTheme.light.seed
                }
            }
            ColumnLayout {
                id: texts
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 3
                AppText {
                    id: title
                    objectName: "featureTitle"
                    Layout.fillWidth: true
                    text: card.feature.title
                    textStyle: "titleSmall"
                    font.pixelSize: card.compact ? 13 : 14
                    font.weight: Font.Bold
                    color: card.dark ? "white" : AppTheme.light.ink
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                AppText {
                    id: description
                    objectName: "featureDescription"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: descriptionLine.height
                    text: card.feature.description
                    textStyle: "bodySmall"
                    font.pixelSize: card.compact ? 11 : 12
                    color: card.dark ? Qt.rgba(1, 1, 1, 0.72) : AppTheme.light.onSurfaceVariant
                    verticalAlignment: Text.AlignTop
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }
    }

    // The three platform notes in a row that wraps.
    component PlatformNotes: Flow {
        id: notes
        required property LoginPageState loginState
        property bool dark: false
        objectName: "platformNotes"
        spacing: 18

        Repeater {
            model: notes.loginState.platformNotes
            Row {
                id: note
                required property loginPlatformNote modelData
                spacing: 6
                AppIcon {
                    name: note.modelData.icon
                    size: 18
                    color: notes.dark ? "#3DDC97" : AppTheme.light.seed
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppText {
                    text: note.modelData.text
                    textStyle: "labelLarge"
                    wrapMode: Text.NoWrap
                    color: notes.dark ? Qt.rgba(1, 1, 1, 0.85) : AppTheme.light.onSurfaceVariant
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    // The dark panel beside the form: brand, pitch, the six features and the platform notes.
    component FeaturePanel: Rectangle {
        id: panel
        required property LoginPageState loginState
        property bool compact: false

        objectName: "featurePanel"
        gradient: Gradient {
            GradientStop { position: 0; color: page.panelTop }
            GradientStop { position: 1; color: page.panelBottom }
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: panel.compact ? 45 : 70
            anchors.rightMargin: panel.compact ? 45 : 70
            anchors.topMargin: panel.compact ? 32 : 46
            anchors.bottomMargin: panel.compact ? 32 : 46
            spacing: panel.compact ? 12 : 18

            Brand { dark: true }
            Item { Layout.fillHeight: true }
            Rectangle {
                objectName: "panelBadge"
                implicitWidth: badgeText.implicitWidth + 24
                implicitHeight: badgeText.implicitHeight + 10
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.10)
                AppText {
                    id: badgeText
                    anchors.centerIn: parent
                    text: "BUILT FOR GROWING SHOPS"
                    textStyle: "labelSmall"
                    font.weight: Font.Bold
                    font.letterSpacing: 1.2
                    color: "#3DDC97"
                }
            }
            AppText {
                objectName: "panelHeading"
                Layout.fillWidth: true
                text: "Everything your shop needs, in one place."
                color: "white"
                font.pixelSize: panel.compact ? 37 : 48
                font.weight: Font.Black
                lineHeight: 1.05
            }
            AppText {
                Layout.fillWidth: true
                Layout.maximumWidth: 560
                text: "Sell faster, know what is in stock, manage staff, create business documents, and keep working offline."
                textStyle: panel.compact ? "bodyMedium" : "bodyLarge"
                color: Qt.rgba(1, 1, 1, 0.78)
            }
            GridLayout {
                id: grid
                objectName: "featureGrid"
                readonly property real cardWidth: (width - columnSpacing) / 2
                Layout.fillWidth: true
                Layout.topMargin: panel.compact ? 4 : 10
                columns: 2
                columnSpacing: 11
                rowSpacing: 11
                Repeater {
                    model: panel.loginState.features
                    // The panel's proportion, or taller when the text needs it; when the panel
                    // is full the cards give up height down to their least.
                    FeatureCard {
                        required property loginFeature modelData
                        feature: modelData
                        dark: true
                        compact: panel.compact
                        Layout.fillWidth: true
                        Layout.preferredWidth: grid.cardWidth
                        Layout.preferredHeight: Math.max(grid.cardWidth / (panel.compact ? 3.8 : 3.25),
                                                         implicitHeight)
                        Layout.minimumHeight: minimumHeight
                    }
                }
            }
            PlatformNotes {
                Layout.fillWidth: true
                Layout.topMargin: panel.compact ? 2 : 8
                loginState: panel.loginState
                dark: true
            }
            Item { Layout.fillHeight: true }
        }
    }

    // The narrow layout: one scrolling column on the light background.
    component PhoneLanding: Flickable {
        id: landing
        required property LoginPageState loginState
        readonly property real columnWidth: Math.min(width - 40, 560)

        contentWidth: width
        contentHeight: column.implicitHeight + 56
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            objectName: "landingColumn"
            x: (landing.width - width) / 2
            y: 28
            width: landing.columnWidth
            spacing: 16

            Brand {}
            AppText {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: "Run your shop\nwith confidence."
                font.pixelSize: 34
                font.weight: Font.Black
                lineHeight: 1.05
            }
            AppText {
                Layout.fillWidth: true
                text: "Sell, manage stock, create business documents, and understand your performance from one app."
                textStyle: "bodyLarge"
                color: AppTheme.light.onSurfaceVariant
            }
            AppCard {
                Layout.fillWidth: true
                Layout.topMargin: 4
                padding: 20
                radius: 22
                LoginForm {
                    width: parent.width
                    loginState: landing.loginState
                    compact: true
                }
            }
            AppText {
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: "Everything you need to run the business"
                textStyle: "titleLarge"
                font.weight: Font.Black
            }
            // Two cards per row from a 330-pixel column; cards of a row share its height.
            GridLayout {
                id: cards
                objectName: "featureFlow"
                Layout.fillWidth: true
                columns: landing.loginState.featureColumns(width)
                columnSpacing: 11
                rowSpacing: 11
                Repeater {
                    model: landing.loginState.features
                    FeatureCard {
                        required property loginFeature modelData
                        feature: modelData
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: cards.columns === 2 ? (cards.width - 11) / 2 : cards.width
                    }
                }
            }
            PlatformNotes {
                Layout.fillWidth: true
                Layout.topMargin: 4
                loginState: landing.loginState
            }
        }
    }

    // The sign-in form; `compact` is the variant shown on the card of the narrow layout.
    component LoginForm: ColumnLayout {
        id: form
        required property LoginPageState loginState
        property bool compact: false

        objectName: "loginForm"
        spacing: 14

        AppText {
            objectName: "formTitle"
            Layout.fillWidth: true
            text: form.compact ? "Sign in to continue" : "Welcome back"
            font.pixelSize: form.compact ? 24 : 32
            font.weight: Font.Black
        }
        AppText {
            Layout.fillWidth: true
            Layout.topMargin: -6
            Layout.bottomMargin: 6
            text: "Open your shop dashboard and continue working."
            textStyle: "bodyMedium"
            color: AppTheme.light.onSurfaceVariant
        }
        AppTextField {
            id: usernameField
            objectName: "usernameField"
            Layout.fillWidth: true
            label: "Username"
            hint: "Enter your username"
            leadingIcon: "person"
            nextField: passwordField
            text: form.loginState.username
            onTextEdited: form.loginState.username = text
        }
        AppTextField {
            id: passwordField
            objectName: "passwordField"
            Layout.fillWidth: true
            label: "Password"
            hint: "Enter your password"
            leadingIcon: "lock"
            obscured: !form.loginState.passwordVisible
            text: form.loginState.password
            onTextEdited: form.loginState.password = text
            onAccepted: form.loginState.submit()
            trailing: IconButton {
                objectName: "eyeButton"
                iconName: form.loginState.passwordVisible ? "visibility_off" : "visibility"
                tooltip: form.loginState.passwordVisible ? "Hide password" : "Show password"
                onClicked: form.loginState.togglePasswordVisible()
            }
        }
        AppCard {
            objectName: "errorBox"
            visible: form.loginState.errorText !== ""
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
                    objectName: "errorText"
                    Layout.fillWidth: true
                    text: form.loginState.errorText
                    color: AppTheme.light.error
                }
            }
        }
        FilledButton {
            objectName: "signInButton"
            Layout.fillWidth: true
            Layout.topMargin: 4
            implicitHeight: 50
            text: "Sign in to Ostrel Retail"
            busy: form.loginState.busy
            onClicked: form.loginState.submit()
        }
        AppText {
            Layout.fillWidth: true
            text: "Use the account provided by your shop administrator."
            textStyle: "bodySmall"
            color: AppTheme.light.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            AppText {
                objectName: "serverAddressText"
                Layout.fillWidth: true
                text: "Shop server: " + form.loginState.serverAddress
                textStyle: "bodySmall"
                color: AppTheme.light.onSurfaceVariant
                elide: Text.ElideMiddle
            }
            TextButton {
                objectName: "changeServerButton"
                text: "Change"
                onClicked: form.loginState.changeServer()
            }
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 4
            TextButton {
                objectName: "privacyButton"
                text: "Privacy policy"
                onClicked: form.loginState.openPrivacyPolicy()
            }
            TextButton {
                objectName: "deleteAccountButton"
                text: "Delete account"
                onClicked: form.loginState.openDeleteAccount()
            }
        }
    }
}
