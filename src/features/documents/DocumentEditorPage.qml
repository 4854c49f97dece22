pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Controls.Material.impl
import Ostrel.Kit
import Ostrel.Features

// The editor of a new business document (shown inside the full-screen dialog that carries the
// title and "Save"): type, counterparty, items, dates and totals, notes, and the save buttons.
Item {
    id: editor

    required property DocumentEditorPageState editorState
    readonly property var _t: AppTheme.light
    // The date being picked: true for the due date.
    property bool _pickingDue: false

    function _openPicker(due) {
        _pickingDue = due;
        const start = editorState.pickerStart(due);
        datePicker.openAt(new Date(start[0], start[1] - 1, start[2]));
    }

    component EditorSection: AppCard {
        id: section
        property string title
        property alias trailing: trailingSlot.data
        default property alias content: body.data
        Layout.fillWidth: true
        padding: 16
        contentItem: ColumnLayout {
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                Layout.minimumHeight: 32
                AppText {
                    objectName: "sectionTitle"
                    Layout.fillWidth: true
                    text: section.title
                    textStyle: "titleMedium"
                    font.weight: Font.Bold
                }
                Item {
                    id: trailingSlot
                    implicitWidth: childrenRect.width
                    implicitHeight: childrenRect.height
                }
            }
            ColumnLayout {
                id: body
                Layout.fillWidth: true
                spacing: 12
            }
        }
    }

    component LineItemEditor: ColumnLayout {
        id: lineEditor
        required property DocumentLine line
        // The line's place, from 1: a screen reader tells the lines' fields apart by it.
        property int number: 1
        property bool removable: false
        signal removeRequested()
        spacing: 8
        AppTextField {
            objectName: "lineDescription"
            Layout.fillWidth: true
            label: "Description"
            accessibleName: "Description, line " + lineEditor.number
            text: lineEditor.line.description
            onTextEdited: lineEditor.line.description = text
            trailing: IconButton {
                objectName: "removeLine"
                visible: lineEditor.removable
                iconName: "delete"
                tooltip: "Remove"
                Accessible.name: "Remove line " + lineEditor.number
                onClicked: lineEditor.removeRequested()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppTextField {
                objectName: "lineQuantity"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Quantity"
                accessibleName: "Quantity, line " + lineEditor.number
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: lineEditor.line.quantity
                onTextEdited: lineEditor.line.quantity = text
            }
            AppTextField {
                objectName: "lineUnitPrice"
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                label: "Unit price"
                accessibleName: "Unit price, line " + lineEditor.number
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: lineEditor.line.unitPrice
                onTextEdited: lineEditor.line.unitPrice = text
            }
        }
    }

    component DateField: AppTextField {
        id: dateField
        signal tapped()
        readOnly: true
        trailing: AppIcon { name: "calendar_today"; color: editor._t.onSurfaceVariant; x: 8 }
        onAccessiblePressed: dateField.tapped()
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: dateField.tapped()
            // A screen reader presses the field itself (accessiblePressed).
            Accessible.ignored: true
        }
    }

    component TotalLine: RowLayout {
        property string label
        property string amount
        property bool emphasized: false
        AppText {
            Layout.fillWidth: true
            text: parent.label
            textStyle: parent.emphasized ? "titleMedium" : "bodyMedium"
            font.weight: parent.emphasized ? Font.Bold : Font.Normal
        }
        AppText {
            text: parent.amount
            textStyle: parent.emphasized ? "titleLarge" : "bodyMedium"
            font.weight: parent.emphasized ? Font.Black : Font.Medium
            wrapMode: Text.NoWrap
        }
    }

    Flickable {
        id: scroller
        objectName: "editorScroller"
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: form
            width: Math.min(scroller.width - 32, 820) // content at most 820 wide, centred
            x: (scroller.width - width) / 2
            y: 16
            spacing: 16

            EditorSection {
                title: "Document type"
                DropdownField {
                    objectName: "typeField"
                    Layout.fillWidth: true
                    label: "Document type"
                    model: editor.editorState.types
                    textRole: "label"
                    currentIndex: editor.editorState.selectedTypeIndex
                    onActivated: index => editor.editorState.selectedType = editor.editorState.types[index].value
                }
            }

            EditorSection {
                objectName: "counterpartySection"
                title: editor.editorState.counterpartySectionTitle
                AppTextField {
                    objectName: "counterpartyName"
                    Layout.fillWidth: true
                    label: editor.editorState.counterpartyNameLabel
                    text: editor.editorState.counterpartyName
                    onTextEdited: editor.editorState.counterpartyName = text
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppTextField {
                        objectName: "phoneField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Phone"
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        text: editor.editorState.phone
                        onTextEdited: editor.editorState.phone = text
                    }
                    AppTextField {
                        objectName: "emailField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Email"
                        inputMethodHints: Qt.ImhEmailCharactersOnly
                        text: editor.editorState.email
                        onTextEdited: editor.editorState.email = text
                    }
                }
                AppTextField {
                    objectName: "addressField"
                    Layout.fillWidth: true
                    label: "Address"
                    text: editor.editorState.address
                    onTextEdited: editor.editorState.address = text
                }
            }

            EditorSection {
                title: "Items"
                trailing: AppChip {
                    id: addProductChip
                    objectName: "addProductChip"
                    iconName: "add"
                    text: "Add product"
                    tooltip: "Add product"
                    onClicked: productPicker.openBelow(addProductChip)
                }
                Repeater {
                    objectName: "lineEditors"
                    model: editor.editorState.lines
                    LineItemEditor {
                        required property DocumentLine modelData
                        required property int index
                        number: index + 1
                        Layout.fillWidth: true
                        Layout.bottomMargin: 8
                        line: modelData
                        removable: editor.editorState.canRemoveLines
                        onRemoveRequested: editor.editorState.removeLine(modelData)
                    }
                }
                TextButton {
                    objectName: "addCustomLine"
                    iconName: "add"
                    text: "Add custom line"
                    onClicked: editor.editorState.addLine()
                }
            }

            EditorSection {
                title: "Dates and totals"
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    DateField {
                        objectName: "issueDateField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Issue date"
                        text: editor.editorState.issueDateText
                        onTapped: editor._openPicker(false)
                    }
                    DateField {
                        objectName: "dueDateField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Due / expiry"
                        text: editor.editorState.dueDateText
                        onTapped: editor._openPicker(true)
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppTextField {
                        objectName: "discountField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Discount"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: editor.editorState.discount
                        onTextEdited: editor.editorState.discount = text
                    }
                    AppTextField {
                        objectName: "taxField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Tax"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: editor.editorState.tax
                        onTextEdited: editor.editorState.tax = text
                    }
                }
                TotalLine { Layout.fillWidth: true; label: "Subtotal"; amount: editor.editorState.subtotalText }
                TotalLine { Layout.fillWidth: true; label: "Discount"; amount: editor.editorState.discountText }
                TotalLine { Layout.fillWidth: true; label: "Tax"; amount: editor.editorState.taxText }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: editor._t.outlineVariant }
                TotalLine {
                    objectName: "totalLine"
                    Layout.fillWidth: true
                    label: "Total"
                    amount: editor.editorState.totalText
                    emphasized: true
                }
            }

            EditorSection {
                title: "Notes and terms"
                AppTextArea {
                    objectName: "notesField"
                    Layout.fillWidth: true
                    hint: "Payment instructions, validity, delivery terms, or other notes."
                    minLines: 3
                    maxLines: 6
                    text: editor.editorState.notes
                    onTextEdited: editor.editorState.notes = text
                }
            }

            GridLayout {
                objectName: "saveButtons"
                Layout.fillWidth: true
                columns: editor.editorState.buttonsSideBySide(form.width) ? 2 : 1
                columnSpacing: 12
                rowSpacing: 12
                OutlinedButton {
                    objectName: "saveDraftButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "save"
                    text: "Save as draft"
                    enabled: !editor.editorState.busy
                    onClicked: editor.editorState.save(false)
                }
                FilledButton {
                    objectName: "issueButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "print"
                    text: editor.editorState.issueText
                    enabled: !editor.editorState.busy
                    onClicked: editor.editorState.save(true)
                }
            }
        }
    }

    DatePickerDialog {
        id: datePicker
        objectName: "datePicker"
        minimumDate: new Date(2020, 0, 1)
        maximumDate: new Date(2100, 0, 1)
        onPicked: date => editor.editorState.pickDate(editor._pickingDue, date.getFullYear(),
                                                      date.getMonth() + 1, date.getDate())
    }

    // The "Add product" menu: the local products by name. Long catalogues get a filter field
    // (name, SKU or barcode) above a virtualised list.
    T.Popup {
        id: productPicker
        objectName: "productPicker"

        readonly property bool filtered: editor.editorState.productCount > 12

        function openBelow(anchorItem) {
            editor.editorState.productFilter = "";
            const p = anchorItem.mapToItem(editor, anchorItem.width, anchorItem.height);
            x = Math.max(8, Math.min(p.x - width, editor.width - width - 8));
            y = Math.min(p.y + 4, editor.height - height - 8);
            open();
            if (filtered)
                filterField.forceActiveFocus();
        }

        parent: editor
        width: 320
        height: Math.min(editor.height - 16,
                         (filtered ? 72 : 0) + Math.max(48, productList.contentHeight) + 16)
        padding: 0
        topPadding: 8
        bottomPadding: 8
        modal: false
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        // A screen reader sees the popup's own item, named as the chip that opens it.
        Component.onCompleted: contentItem.parent.Accessible.name = "Add product"

        background: Rectangle {
            radius: 4
            color: editor._t.surfaceContainer
            layer.enabled: true
            layer.effect: ElevationEffect { elevation: 3 }
        }

        contentItem: ColumnLayout {
            spacing: 8
            AppTextField {
                id: filterField
                objectName: "productFilter"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                Layout.topMargin: 4
                visible: productPicker.filtered
                leadingIcon: "search"
                hint: "Name, SKU or barcode"
                text: editor.editorState.productFilter
                onTextEdited: editor.editorState.productFilter = text
            }
            ListView {
                id: productList
                objectName: "productList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: editor.editorState.products
                delegate: AppMenuItem {
                    required property int index
                    required property string name
                    width: productList.width
                    text: name
                    onClicked: {
                        editor.editorState.addProduct(index);
                        productPicker.close();
                    }
                }
            }
        }
    }
}
