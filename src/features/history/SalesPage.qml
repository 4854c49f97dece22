pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Services
import Ostrel.Features

// "Sales": the till's sales and returns, found by receipt number, product and dates (other tills'
// sales too while the server answers). A sale opens beside the list (below it on a narrow window)
// with its lines and receipt as it printed: "Print again", and "Return items" to choose what comes
// back, why, and the refund's tenders.
FullScreenDialog {
    id: page

    property ApiClient api
    property LocalDatabase database
    property SyncService sync
    property TillPrinter till
    readonly property alias salesState: historyState
    readonly property var _t: AppTheme.light
    readonly property bool wide: width >= 900

    objectName: "salesPage"
    title: "Sales"

    HistoryPageState {
        id: historyState
        objectName: "historyPageState"
        api: page.api
        database: page.database
        sync: page.sync
        till: page.till
        Component.onCompleted: search()
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 16
        columns: page.wide ? 2 : 1
        columnSpacing: 16
        rowSpacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: page.wide ? 1 : -1
            spacing: 12

            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 8
                rowSpacing: 8
                AppTextField {
                    objectName: "receiptSearch"
                    Layout.fillWidth: true
                    label: "Receipt number"
                    leadingIcon: "receipt_long"
                    onTextEdited: { historyState.receiptSearch = text; historyState.search() }
                }
                AppTextField {
                    objectName: "productSearch"
                    Layout.fillWidth: true
                    label: "Product"
                    leadingIcon: "search"
                    onTextEdited: { historyState.productSearch = text; historyState.search() }
                }
                AppTextField {
                    objectName: "fromDate"
                    Layout.fillWidth: true
                    label: "From (yyyy-mm-dd)"
                    inputMethodHints: Qt.ImhDate
                    onTextEdited: { historyState.fromDate = text; historyState.search() }
                }
                AppTextField {
                    objectName: "toDate"
                    Layout.fillWidth: true
                    label: "To (yyyy-mm-dd)"
                    inputMethodHints: Qt.ImhDate
                    onTextEdited: { historyState.toDate = text; historyState.search() }
                }
            }

            ListView {
                id: list
                objectName: "salesList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 160
                clip: true
                spacing: 8
                boundsBehavior: Flickable.StopAtBounds
                model: historyState.sales
                Accessible.role: Accessible.List
                Accessible.name: "Sales"

                // Inside the list rather than above it: a layout item that comes and goes with
                // every search kept its share of the column's height and pushed the list down.
                AppText {
                    width: list.width
                    visible: historyState.sales.count === 0 && !historyState.loading
                    text: "No sales match."
                    color: page._t.onSurfaceVariant
                }

                delegate: AppCard {
                    id: row
                    required property string saleId
                    required property string receiptNumber
                    required property string detail
                    required property string totalText
                    required property string syncText
                    required property bool isReturn
                    required property bool local

                    objectName: "sale_" + receiptNumber
                    width: ListView.view.width
                    padding: 12
                    interactive: local
                    variant: isReturn ? "filled" : "plain"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: (isReturn ? "Return " : "Sale ") + receiptNumber + ", "
                                     + totalText
                    onClicked: historyState.select(row.saleId)

                    contentItem: RowLayout {
                        spacing: 12
                        AppIcon {
                            name: row.isReturn ? "undo" : "receipt_long"
                            color: page._t.onSurfaceVariant
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            AppText {
                                Layout.fillWidth: true
                                text: (row.isReturn ? "Return " : "") + row.receiptNumber
                                textStyle: "titleSmall"
                                elide: Text.ElideRight
                            }
                            AppText {
                                Layout.fillWidth: true
                                text: row.syncText === "" ? row.detail
                                                          : row.detail + " · " + row.syncText
                                textStyle: "bodySmall"
                                color: page._t.onSurfaceVariant
                                elide: Text.ElideRight
                            }
                        }
                        AppText {
                            text: row.totalText
                            textStyle: "titleSmall"
                        }
                    }
                }
            }
        }

        Flickable {
            objectName: "saleDetail"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: page.wide ? 1 : -1
            visible: historyState.hasSelection
            clip: true
            contentHeight: detail.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: detail
                width: parent.width
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            objectName: "selectedTitle"
                            Layout.fillWidth: true
                            text: historyState.selectedTitle
                            textStyle: "titleLarge"
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: historyState.selectedDetail
                            color: page._t.onSurfaceVariant
                        }
                    }
                    IconButton {
                        iconName: "close"
                        tooltip: "Close the sale"
                        onClicked: historyState.closeSelection()
                    }
                }

                Repeater {
                    model: historyState.selectedLines
                    delegate: RowLayout {
                        id: lineRow
                        required property int line
                        required property string name
                        required property string soldText
                        required property string amountText
                        required property double leftToReturn
                        required property double returning

                        objectName: "saleLine_" + line
                        Layout.fillWidth: true
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            AppText { Layout.fillWidth: true; text: lineRow.name; elide: Text.ElideRight }
                            AppText {
                                Layout.fillWidth: true
                                text: historyState.selectedIsSale
                                      ? lineRow.soldText + " · " + lineRow.leftToReturn + " left to return"
                                      : lineRow.soldText
                                textStyle: "bodySmall"
                                color: page._t.onSurfaceVariant
                            }
                        }
                        IconButton {
                            visible: historyState.returning
                            iconName: "remove"
                            tooltip: "One less back"
                            enabled: lineRow.returning > 0
                            onClicked: historyState.setReturnQuantity(lineRow.line,
                                                                      lineRow.returning - 1)
                        }
                        AppText {
                            objectName: "returning"
                            visible: historyState.returning
                            text: lineRow.returning
                            textStyle: "titleMedium"
                        }
                        IconButton {
                            objectName: "moreBack"
                            visible: historyState.returning
                            iconName: "add"
                            tooltip: "One more back"
                            enabled: lineRow.returning < lineRow.leftToReturn
                            onClicked: historyState.setReturnQuantity(lineRow.line,
                                                                      lineRow.returning + 1)
                        }
                        AppText { visible: !historyState.returning; text: lineRow.amountText }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: historyState.returning
                    spacing: 8
                    AppTextField {
                        objectName: "returnReason"
                        Layout.fillWidth: true
                        label: "Reason"
                        onTextEdited: historyState.reason = text
                    }
                    SegmentedButtons {
                        objectName: "refundTender"
                        Layout.fillWidth: true
                        segments: [{ label: "Original tenders" }, { label: "Cash" }]
                        currentIndex: historyState.refundToOriginal ? 0 : 1
                        onActivated: index => historyState.refundToOriginal = index === 0
                    }
                    AppText {
                        objectName: "refundText"
                        Layout.fillWidth: true
                        text: historyState.refundText
                        textStyle: "titleMedium"
                        wrapMode: Text.Wrap
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Item { Layout.fillWidth: true }
                        TextButton { text: "Cancel"; onClicked: historyState.cancelReturn() }
                        FilledButton {
                            objectName: "confirmReturn"
                            text: "Confirm return"
                            enabled: historyState.canConfirmReturn
                            onClicked: historyState.confirmReturn()
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    visible: !historyState.returning
                    spacing: 8
                    TonalButton {
                        objectName: "printAgain"
                        text: "Print again"
                        onClicked: historyState.reprint()
                    }
                    OutlinedButton {
                        objectName: "returnItems"
                        text: "Return items"
                        visible: historyState.canReturn
                        onClicked: historyState.startReturn()
                    }
                }

                ReceiptPreview {
                    objectName: "saleReceipt"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(implicitWidth, detail.width)
                    Layout.preferredHeight: implicitWidth > 0
                                            ? implicitHeight * Layout.preferredWidth / implicitWidth : 0
                    picture: historyState.receipt
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Receipt"
                }
            }
        }
    }
}
