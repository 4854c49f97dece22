pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Services
import Ostrel.Features

// The stock area: a header with "Add product", the four summary tiles, the search field, the
// stock filter, and one card per visible product; pulling the list down synchronises and reloads.
// All behaviour lives in InventoryPageState; this view lays it out and binds to it.
Item {
    id: page

    property ApiClient api
    property LocalDatabase database
    // The shell's one copy of the product rows; without one the area reads its own.
    property ProductCatalogue catalogue
    property SyncService sync
    readonly property real margin: pageState.pageMargin(width)
    readonly property real contentWidth: width - 2 * margin
    readonly property var _t: AppTheme.light

    InventoryPageState {
        id: pageState
        objectName: "inventoryPageState"
        api: page.api
        database: page.database
        catalogue: page.catalogue
        sync: page.sync
    }

    // The inline components see their own properties only, not this file's ids.
    component MetricCard: AppCard {
        id: tile
        property string iconName
        property string label
        property string value
        property color accent

        padding: 14
        Accessible.name: label + ": " + value
        RowLayout {
            anchors.fill: parent
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.12)
                AppIcon {
                    anchors.centerIn: parent
                    name: tile.iconName
                    color: tile.accent
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                AppText {
                    Layout.fillWidth: true
                    text: tile.label
                    textStyle: "labelMedium"
                    color: AppTheme.light.onSurfaceVariant
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                }
                // Shrinks to the tile's width rather than wrap.
                AppText {
                    objectName: "metricValue"
                    Layout.fillWidth: true
                    text: tile.value
                    textStyle: "headlineSmall"
                    font.weight: Font.Black
                    wrapMode: Text.NoWrap
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                }
            }
        }
    }

    component StockBadge: AppBadge {
        variant: "soft"
    }

    component ProductCard: AppCard {
        id: card
        property string productId
        property string name
        property string initial
        property string detailText
        property string badgeText
        property string unitsText
        property color stateColor
        signal adjustRequested()

        padding: 14
        Accessible.name: name
        Accessible.description: {
            const parts = [detailText, badgeText, unitsText];
            return parts.filter(t => t !== "").join(", ");
        }
        RowLayout {
            anchors.fill: parent
            spacing: 14
            Rectangle {
                implicitWidth: 50
                implicitHeight: 50
                radius: 25
                color: Qt.rgba(card.stateColor.r, card.stateColor.g, card.stateColor.b, 0.10)
                AppText {
                    anchors.centerIn: parent
                    text: card.initial
                    textStyle: "titleLarge"
                    font.weight: Font.Bold
                    color: card.stateColor
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                AppText {
                    Layout.fillWidth: true
                    text: card.name
                    textStyle: "titleMedium"
                    font.weight: Font.Bold
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                }
                AppText {
                    Layout.fillWidth: true
                    text: card.detailText
                    textStyle: "bodySmall"
                    color: AppTheme.light.onSurfaceVariant
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                }
                Row {
                    spacing: 8
                    StockBadge {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.badgeText
                        color: card.stateColor
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.unitsText
                        textStyle: "labelLarge"
                        font.weight: Font.Bold
                        wrapMode: Text.NoWrap
                    }
                }
            }
            TonalButton {
                objectName: "adjustButton"
                text: "Adjust"
                iconName: "tune"
                // Which product a screen reader's "Adjust" is for.
                Accessible.description: card.name
                onClicked: card.adjustRequested()
            }
        }
    }

    component EmptyInventory: ColumnLayout {
        spacing: 8
        Item { implicitHeight: 40 }
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "inventory_2"
            size: 64
            color: AppTheme.light.outline
        }
        AppText {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: "No matching inventory"
            textStyle: "titleMedium"
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
        }
        AppText {
            Layout.fillWidth: true
            text: "Change the filter or pull down to sync products."
            color: AppTheme.light.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
        }
        Item { implicitHeight: 40 }
    }

    RefreshableList {
        id: list
        objectName: "inventoryList"
        anchors.fill: parent
        model: pageState.visibleProducts
        spacing: 10
        refreshing: pageState.refreshing
        onRefreshRequested: pageState.refresh()
        // No current card: following one would scroll the header out of view whenever the list
        // is read again.
        currentIndex: -1
        highlightFollowsCurrentItem: false

        Component {
            id: listHeader
            Item {
                width: list.width
                height: headerColumn.implicitHeight + page.margin + 10

                ColumnLayout {
                    id: headerColumn
                    x: page.margin
                    y: page.margin
                    width: page.contentWidth
                    spacing: 16

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        AppText {
                            Layout.fillWidth: true
                            text: "Know what you have and what needs attention."
                            color: page._t.onSurfaceVariant
                        }
                        FilledButton {
                            objectName: "addProductButton"
                            text: "Add product"
                            iconName: "add"
                            onClicked: pageState.addProduct()
                        }
                    }

                    Grid {
                        id: metricGrid
                        objectName: "metricGrid"
                        readonly property int columnCount: pageState.metricColumns(page.width)
                        readonly property real tileWidth:
                            (page.contentWidth - (columnCount - 1) * spacing) / columnCount
                        Layout.fillWidth: true
                        columns: columnCount
                        spacing: 10
                        Repeater {
                            model: pageState.metrics
                            MetricCard {
                                required property metricTile modelData
                                objectName: "metric_" + modelData.label
                                width: metricGrid.tileWidth
                                height: width / pageState.metricAspect(page.width)
                                iconName: modelData.icon
                                label: modelData.label
                                value: modelData.value
                                accent: modelData.color
                            }
                        }
                    }

                    AppTextField {
                        id: searchField
                        objectName: "searchField"
                        Layout.fillWidth: true
                        hint: "Search product, SKU, or barcode"
                        leadingIcon: "search"
                        text: pageState.searchText
                        onTextEdited: pageState.searchText = text
                        trailing: IconButton {
                            objectName: "clearSearchButton"
                            visible: searchField.text.length > 0
                            iconName: "close"
                            tooltip: "Clear search"
                            onClicked: pageState.clearSearch()
                        }
                    }

                    SegmentedButtons {
                        objectName: "filterSegments"
                        Layout.fillWidth: true
                        segments: pageState.filterSegments
                        currentIndex: pageState.filter
                        onActivated: index => pageState.filter = index
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        AppText {
                            Layout.fillWidth: true
                            text: "Inventory items"
                            textStyle: "titleLarge"
                            font.weight: Font.Black
                        }
                        AppText {
                            objectName: "shownText"
                            text: pageState.shownText
                            color: page._t.onSurfaceVariant
                        }
                    }
                }
            }
        }

        delegate: Item {
            id: row
            required property string productId
            required property string name
            required property string initial
            required property string detailText
            required property string badgeText
            required property string unitsText
            required property color stateColor

            width: list.width
            height: productCard.implicitHeight

            ProductCard {
                id: productCard
                objectName: "productCard"
                x: page.margin
                width: page.contentWidth
                productId: row.productId
                name: row.name
                initial: row.initial
                detailText: row.detailText
                badgeText: row.badgeText
                unitsText: row.unitsText
                stateColor: row.stateColor
                onAdjustRequested: pageState.adjust(row.productId)
            }
        }

        Component {
            id: listFooter
            Item {
                width: list.width
                height: list.count === 0 ? emptyInventory.implicitHeight : page.margin
                EmptyInventory {
                    id: emptyInventory
                    objectName: "emptyInventory"
                    visible: list.count === 0
                    x: page.margin
                    width: page.contentWidth
                }
            }
        }
    }

    BoundListParts { view: list; header: listHeader; footer: listFooter }

    // The list keeps its items in place when the header grows (its first layout, a new width):
    // while any of the header shows, keep all of it in view.
    Connections {
        target: list.headerItem
        function onHeightChanged() {
            if (list.contentY < list.originY + list.headerItem.height)
                list.positionViewAtBeginning()
        }
    }

    BoundLoader {
        active: pageState.adjustment !== null
        sourceComponent: StockAdjustmentDialog { dialogState: pageState.adjustment }
    }

    BoundLoader {
        active: pageState.productForm !== null
        sourceComponent: NewProductDialog { formState: pageState.productForm }
    }
}
