pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Services
import Ostrel.Features

// "Printer and receipt": how the printer is reached, its paper, the shop's lines on the receipt,
// printing and the drawer after a sale, a test page, and beside (or below, in a narrow window) a
// receipt as it will come out at the chosen width. "Save" keeps the settings and closes; closing
// keeps nothing.
FullScreenDialog {
    id: page

    // The till's stored settings: the page starts from them and "Save" writes them.
    property ReceiptSettings settings
    // The session: an administrator signed in may change the cashiers' discount limit.
    property ApiClient api
    readonly property var _t: AppTheme.light

    objectName: "printerSettingsPage"
    title: "Printer and receipt"
    actionText: "Save"
    onActionTriggered: {
        if (settingsState.save()) {
            SnackBar.show("Printer and receipt settings saved.")
            page.closeRequested()
        }
    }

    PrinterSettingsState {
        id: settingsState
        objectName: "printerSettingsState"
        settings: page.settings
        api: page.api
    }

    component Section: AppCard {
        id: section
        property string title
        default property alias content: body.data
        Layout.fillWidth: true
        padding: 16
        contentItem: ColumnLayout {
            spacing: 12
            AppText {
                Layout.fillWidth: true
                text: section.title
                textStyle: "titleMedium"
                font.weight: Font.Bold
            }
            ColumnLayout {
                id: body
                Layout.fillWidth: true
                spacing: 16
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "printerSettingsScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: grid.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        GridLayout {
            id: grid
            // Side by side when the preview fits beside a comfortable form.
            readonly property bool wide: scroller.width >= 960
            x: 24
            y: 24
            width: scroller.width - 48
            columns: wide ? 2 : 1
            columnSpacing: 24
            rowSpacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Layout.maximumWidth: grid.wide ? 560 : grid.width
                spacing: 16

                Section {
                    title: "Printer"

                    DropdownField {
                        objectName: "connectionKindField"
                        Layout.fillWidth: true
                        label: "Connection"
                        leadingIcon: "print"
                        model: settingsState.connectionKinds
                        currentIndex: settingsState.connectionKind
                        onActivated: index => settingsState.connectionKind = index
                    }
                    AppTextField {
                        objectName: "addressField"
                        Layout.fillWidth: true
                        visible: settingsState.hasPrinter
                        label: settingsState.addressLabel
                        hint: settingsState.addressHint
                        errorText: settingsState.addressError
                        text: settingsState.address
                        onTextEdited: settingsState.address = text
                    }
                    DropdownField {
                        objectName: "paperField"
                        Layout.fillWidth: true
                        label: "Paper"
                        leadingIcon: "receipt_long"
                        model: settingsState.papers
                        currentIndex: settingsState.paper
                        onActivated: index => settingsState.paper = index
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        FilterChip {
                            objectName: "printAutomaticallyChip"
                            text: "Print after each sale"
                            selected: settingsState.printAutomatically
                            onClicked: settingsState.printAutomatically = !settingsState.printAutomatically
                        }
                        FilterChip {
                            objectName: "openDrawerChip"
                            text: "Open the drawer after a cash sale"
                            enabled: settingsState.canOpenDrawer
                            selected: settingsState.openDrawer && settingsState.canOpenDrawer
                            tooltip: settingsState.canOpenDrawer
                                     ? "" : "Only a printer on the network, a serial port or a device file opens a drawer."
                            onClicked: settingsState.openDrawer = !settingsState.openDrawer
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        OutlinedButton {
                            objectName: "testPageButton"
                            text: "Print test page"
                            iconName: "print"
                            enabled: settingsState.hasPrinter && !settingsState.testPageBusy
                            busy: settingsState.testPageBusy
                            onClicked: settingsState.printTestPage()
                        }
                        AppText {
                            objectName: "testPageMessage"
                            Layout.fillWidth: true
                            text: settingsState.testPageMessage
                            wrapMode: Text.Wrap
                            color: settingsState.testPagePrinted || settingsState.testPageBusy
                                   ? page._t.onSurfaceVariant : page._t.error
                        }
                    }
                }

                Section {
                    title: "Receipt"

                    AppTextField {
                        objectName: "shopNameField"
                        Layout.fillWidth: true
                        label: "Shop name"
                        text: settingsState.shopName
                        onTextEdited: settingsState.shopName = text
                    }
                    AppTextArea {
                        objectName: "shopAddressField"
                        Layout.fillWidth: true
                        label: "Address lines"
                        hint: "One line of the address per line"
                        minLines: 2
                        maxLines: 4
                        text: settingsState.shopAddress
                        onTextEdited: settingsState.shopAddress = text
                    }
                    AppTextArea {
                        objectName: "footerField"
                        Layout.fillWidth: true
                        label: "Footer"
                        hint: "Thank you for shopping with us"
                        minLines: 2
                        maxLines: 4
                        text: settingsState.footer
                        onTextEdited: settingsState.footer = text
                    }
                }

                Section {
                    title: "Discounts"

                    AppTextField {
                        objectName: "discountLimitField"
                        Layout.fillWidth: true
                        label: "Cashiers' discount limit (%)"
                        hint: "10"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        readOnly: !settingsState.canSetDiscountLimit
                        errorText: settingsState.discountLimitError
                        text: settingsState.discountLimit
                        onTextEdited: settingsState.discountLimit = text
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: settingsState.canSetDiscountLimit
                              ? "Beyond it an administrator approves each discount."
                              : "Only an administrator can change the limit."
                        textStyle: "bodySmall"
                        color: page._t.onSurfaceVariant
                    }
                }
            }

            // The paper on a darker table, at its own size (narrower only in a narrow window).
            Rectangle {
                objectName: "previewPanel"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                implicitHeight: previewColumn.implicitHeight + 48
                radius: page._t.cardRadius
                color: page._t.surfaceContainerHigh

                ColumnLayout {
                    id: previewColumn
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 12

                    AppText {
                        objectName: "previewCaption"
                        Layout.fillWidth: true
                        text: "Preview · " + settingsState.previewCaption
                        textStyle: "titleSmall"
                        color: page._t.onSurfaceVariant
                        horizontalAlignment: Text.AlignHCenter
                    }
                    ReceiptPreview {
                        id: preview
                        objectName: "receiptPreview"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: Math.min(implicitWidth, previewColumn.width)
                        Layout.preferredHeight: implicitWidth > 0
                                                ? implicitHeight * Layout.preferredWidth / implicitWidth : 0
                        picture: settingsState.preview
                        Accessible.role: Accessible.Graphic
                        Accessible.name: "Receipt preview, " + settingsState.previewCaption
                    }
                }
            }
        }
    }
}
