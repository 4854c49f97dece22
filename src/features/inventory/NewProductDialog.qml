import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Features

// The new-product form. Nothing is checked while it is open; a tap outside closes it like
// "Cancel". In a low window the fields scroll between the title and the buttons, so the form lays
// out its own title and buttons (the dialog's would shrink with the fields).
AppDialog {
    id: dialog

    required property NewProductFormState formState

    objectName: "newProductDialog"
    accessibleName: "Add inventory product"
    visible: formState.open
    maxWidth: 520
    fullWidth: true
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    onOpened: nameField.forceActiveFocus()
    onClosed: formState.cancel()

    component Pair: RowLayout {
        Layout.fillWidth: true
        spacing: 12
    }

    AppIcon {
        Layout.alignment: Qt.AlignHCenter
        Layout.minimumHeight: implicitHeight
        name: "add_business"
        size: 32
        color: "#087A52"
    }
    AppText {
        Layout.fillWidth: true
        Layout.minimumHeight: implicitHeight
        Layout.bottomMargin: 4
        text: "Add inventory product"
        textStyle: "headlineSmall"
        horizontalAlignment: Text.AlignHCenter
    }

    Flickable {
        id: scroller
        objectName: "newProductScroller"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 0
        Layout.preferredHeight: contentHeight
        contentWidth: width
        // Room above the first field for its floating label.
        contentHeight: fields.implicitHeight + 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: fields
            y: 8
            width: scroller.width
            spacing: 16

            AppTextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                label: "Product name"
                leadingIcon: "inventory_2"
                nextField: skuField
                text: dialog.formState.name
                onTextEdited: dialog.formState.name = text
            }
            Pair {
                AppTextField {
                    id: skuField
                    objectName: "skuField"
                    Layout.fillWidth: true
                    label: "SKU"
                    nextField: barcodeField
                    text: dialog.formState.sku
                    onTextEdited: dialog.formState.sku = text
                }
                AppTextField {
                    id: barcodeField
                    objectName: "barcodeField"
                    Layout.fillWidth: true
                    label: "Barcode"
                    nextField: sellingPriceField
                    text: dialog.formState.barcode
                    onTextEdited: dialog.formState.barcode = text
                }
            }
            Pair {
                AppTextField {
                    id: sellingPriceField
                    objectName: "sellingPriceField"
                    Layout.fillWidth: true
                    label: "Selling price"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    nextField: costPriceField
                    text: dialog.formState.sellingPrice
                    onTextEdited: dialog.formState.sellingPrice = text
                }
                AppTextField {
                    id: costPriceField
                    objectName: "costPriceField"
                    Layout.fillWidth: true
                    label: "Cost price"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    nextField: openingStockField
                    text: dialog.formState.costPrice
                    onTextEdited: dialog.formState.costPrice = text
                }
            }
            Pair {
                AppTextField {
                    id: openingStockField
                    objectName: "openingStockField"
                    Layout.fillWidth: true
                    label: "Opening stock"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    nextField: lowStockField
                    text: dialog.formState.openingStock
                    onTextEdited: dialog.formState.openingStock = text
                }
                AppTextField {
                    id: lowStockField
                    objectName: "lowStockLevelField"
                    Layout.fillWidth: true
                    label: "Low-stock alert"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: dialog.formState.lowStockLevel
                    onTextEdited: dialog.formState.lowStockLevel = text
                }
            }
        }
    }

    Row {
        Layout.alignment: Qt.AlignRight
        Layout.topMargin: 8
        Layout.minimumHeight: implicitHeight
        spacing: 8
        TextButton {
            objectName: "cancelButton"
            text: "Cancel"
            onClicked: dialog.formState.cancel()
        }
        FilledButton {
            objectName: "addProductConfirmButton"
            text: "Add product"
            onClicked: dialog.formState.confirm()
        }
    }
}
