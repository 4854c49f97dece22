pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Services
import Ostrel.Features

// The documents area: header with count and total, type filter chips, and the body (progress,
// error, empty, or the card grid), pull to refresh, the "New document" button, the document
// sheet, its top notice, and the editor of a new document.
Item {
    id: page

    property ApiClient api
    property LocalDatabase database
    // The shell's one copy of the product rows; without one the area reads its own.
    property ProductCatalogue catalogue

    readonly property var _t: AppTheme.light
    // What a grid cell past the last card holds (hidden).
    property documentCardSummary _noCard
    readonly property int _columns: pageState.columnsFor(width - 32)
    readonly property bool _showGrid: !pageState.loading && pageState.errorText === ""
                                      && pageState.cards.length > 0

    // A list filled while the area was hidden keeps its header's old height once shown (its
    // title then sits above the view): place the header's parts and the list again, header first.
    onVisibleChanged: {
        if (visible)
            showAgainLater.start();
    }

    DocumentsPageState {
        id: pageState
        objectName: "documentsPageState"
        api: page.api
        database: page.database
        catalogue: page.catalogue
    }

    component DocumentsHeader: ColumnLayout {
        property string line
        spacing: 2
        AppText {
            objectName: "headerTitle"
            text: "Business documents"
            textStyle: "headlineSmall"
            font.weight: Font.Bold
        }
        AppText {
            objectName: "headerLine"
            text: parent.line
            textStyle: "bodyMedium"
            color: page._t.onSurfaceVariant
        }
    }

    component DocumentCard: AppCard {
        id: card
        property documentCardSummary summary
        interactive: true
        height: 176
        padding: 16
        Accessible.name: {
            const parts = [summary.typeLabel, summary.number];
            return parts.filter(t => !!t).join(" ");
        }
        Accessible.description: {
            const parts = [summary.counterparty, summary.statusText, summary.issueDate,
                           summary.totalText];
            return parts.filter(t => !!t).join(", ");
        }
        contentItem: ColumnLayout {
            spacing: 6
            // Anchored rather than laid out: a row layout filled while the area was hidden kept
            // the badge's and the total's first, empty widths once shown.
            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(typeLabel.implicitHeight, statusBadge.implicitHeight)
                AppText {
                    id: typeLabel
                    anchors.left: parent.left
                    anchors.right: statusBadge.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.summary.typeLabel || ""
                    textStyle: "labelLarge"
                    color: page._t.primary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    wrapMode: Text.NoWrap
                }
                AppBadge {
                    id: statusBadge
                    objectName: "statusBadge"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    variant: "soft"
                    text: card.summary.statusText || ""
                    color: card.summary.statusColor || "#616161"
                }
            }
            AppText {
                Layout.fillWidth: true
                text: card.summary.number || ""
                textStyle: "titleLarge"
                font.weight: Font.Black
                elide: Text.ElideRight
                maximumLineCount: 1
                wrapMode: Text.NoWrap
            }
            AppText {
                Layout.fillWidth: true
                text: card.summary.counterparty || ""
                color: page._t.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
                wrapMode: Text.NoWrap
            }
            Item { Layout.fillHeight: true }
            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(issueDate.implicitHeight, totalText.implicitHeight)
                AppText {
                    id: issueDate
                    anchors.left: parent.left
                    anchors.right: totalText.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.summary.issueDate || ""
                    textStyle: "bodySmall"
                    color: page._t.onSurfaceVariant
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                }
                AppText {
                    id: totalText
                    objectName: "cardTotal"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.summary.totalText || ""
                    textStyle: "titleMedium"
                    font.weight: Font.Black
                    wrapMode: Text.NoWrap
                }
            }
        }
    }

    component DocumentsEmpty: ColumnLayout {
        property bool typesAvailable
        property string message
        signal createRequested()
        spacing: 12
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "description"
            size: 56
            color: page._t.onSurfaceVariant
        }
        AppText {
            Layout.alignment: Qt.AlignHCenter
            text: "No business documents yet"
            textStyle: "titleLarge"
        }
        AppText {
            objectName: "emptyText"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            horizontalAlignment: Text.AlignHCenter
            text: parent.message
            color: page._t.onSurfaceVariant
        }
        FilledButton {
            objectName: "createFirstButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            visible: parent.typesAvailable
            iconName: "add"
            text: "Create first document"
            onClicked: parent.createRequested()
        }
    }

    component DocumentsError: ColumnLayout {
        property string message
        signal retryRequested()
        spacing: 12
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "lock"
            size: 56
            color: page._t.error
        }
        AppText {
            objectName: "errorText"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            horizontalAlignment: Text.AlignHCenter
            text: parent.message
        }
        FilledButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            iconName: "refresh"
            text: "Try again"
            onClicked: parent.retryRequested()
        }
    }

    RefreshableList {
        id: list
        objectName: "documentsList"
        anchors.fill: parent
        refreshing: false
        onRefreshRequested: pageState.load()
        // The list starts with its header in view, also when the cards arrive after it was laid
        // out (a list view would otherwise put its first row at the top), until the user scrolls.
        property bool _userScrolled: false
        function _keepHeader() {
            if (!_userScrolled)
                contentY = originY;
        }
        function _showAgain() {
            const part = headerItem as BoundListPart;
            const header = part ? part.item as Column : null;
            if (header)
                header.forceLayout();
            forceLayout();
            _keepHeader();
        }
        onMovementStarted: _userScrolled = true
        // Once the current changes are laid out: any number of them this turn make one call.
        Timer { id: keepHeaderLater; interval: 0; onTriggered: list._keepHeader() }
        Timer { id: showAgainLater; interval: 0; onTriggered: list._showAgain() }
        onCountChanged: keepHeaderLater.start()
        onHeightChanged: keepHeaderLater.start()
        spacing: 12
        model: page._showGrid ? Math.ceil(pageState.cards.length / page._columns) : 0

        Component {
            id: listHeader
            Column {
                id: headerColumn
                width: list.width
                topPadding: 16
                bottomPadding: 12
                spacing: 12
                DocumentsHeader {
                    x: 16
                    width: parent.width - 32
                    line: pageState.headerLine
                }
                Flickable {
                    objectName: "filterRow"
                    width: parent.width
                    height: 32
                    contentWidth: chips.implicitWidth + 32
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Row {
                        id: chips
                        x: 16
                        spacing: 8
                        Repeater {
                            model: pageState.filterChips
                            FilterChip {
                                required property documentFilterChip modelData
                                objectName: "filter_" + modelData.value
                                text: modelData.label
                                selected: modelData.selected
                                onClicked: pageState.selectFilter(modelData.value)
                            }
                        }
                    }
                }
            }
        }

        delegate: Row {
            id: gridRow
            required property int index
            x: 16
            spacing: 12
            readonly property real cardWidth: (list.width - 32 - (page._columns - 1) * 12) / page._columns
            Repeater {
                model: page._columns
                Item {
                    required property int index
                    readonly property int cardIndex: gridRow.index * page._columns + index
                    width: gridRow.cardWidth
                    height: 176
                    DocumentCard {
                        objectName: "documentCard"
                        anchors.fill: parent
                        visible: parent.cardIndex < pageState.cards.length
                        summary: visible ? pageState.cards[parent.cardIndex] : page._noCard
                        onClicked: pageState.openCard(parent.cardIndex)
                    }
                }
            }
        }

        // Room below the last row for the floating button; otherwise the body's other states,
        // filling the rest of the area so it can be pulled even when short.
        Component {
            id: listFooter
            Item {
                width: list.width
                height: page._showGrid ? 96
                                       : Math.max(280, list.height - (list.headerItem ? list.headerItem.height : 0) + 1)
                CircularProgress {
                    anchors.centerIn: parent
                    visible: pageState.loading
                }
                DocumentsError {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 32, 420)
                    visible: !pageState.loading && pageState.errorText !== ""
                    message: pageState.errorText
                    onRetryRequested: pageState.load()
                }
                DocumentsEmpty {
                    objectName: "documentsEmpty"
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 32, 420)
                    visible: !pageState.loading && pageState.errorText === "" && pageState.cards.length === 0
                    typesAvailable: pageState.hasTypes
                    message: pageState.emptyText
                    onCreateRequested: pageState.openCreator()
                }
            }
        }
    }

    BoundListParts { view: list; header: listHeader; footer: listFooter }

    ExtendedFab {
        objectName: "newDocumentButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: pageState.hasTypes
        iconName: "add"
        text: "New document"
        onClicked: pageState.openCreator()
    }

    BoundLoader {
        active: pageState.detail !== null
        sourceComponent: DocumentDetailSheet {
            detailState: pageState.detail
        }
    }

    BoundLoader {
        active: pageState.editor !== null
        sourceComponent: FullScreenDialog {
            id: editorDialog
            objectName: "editorDialog"
            title: "New business document"
            actionText: pageState.editor ? pageState.editor.saveText : ""
            actionEnabled: pageState.editor ? !pageState.editor.busy : false
            onActionTriggered: pageState.editor.save(false)
            onCloseRequested: pageState.editor.cancel()
            // However the page goes, the editor ends with it: the area can open the next one.
            onClosed: if (pageState.editor) pageState.editor.cancel()
            Component.onCompleted: open()
            DocumentEditorPage {
                anchors.fill: parent
                editorState: pageState.editor
            }
        }
    }
}
