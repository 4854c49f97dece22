pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Ostrel.Kit

// The modal date picker: a month calendar between `minimumDate` and `maximumDate`. openAt(date)
// shows it at that date; OK emits picked(date), Cancel just closes.
T.Dialog {
    id: control

    property date selectedDate: new Date()
    property date minimumDate: new Date(2000, 0, 1)
    property date maximumDate: new Date(2100, 11, 31)
    property int _month: selectedDate.getMonth()
    property int _year: selectedDate.getFullYear()

    signal picked(date date)

    function openAt(date) {
        selectedDate = date;
        _month = date.getMonth();
        _year = date.getFullYear();
        open();
    }
    // A screen reader sees the popup's own item (the parent of the content): a dialog named
    // by its heading.
    Component.onCompleted: contentItem.parent.Accessible.name = "Select date"

    function _dayNumber(d) { return d.getFullYear() * 10000 + d.getMonth() * 100 + d.getDate(); }
    function _inRange(d) {
        const n = _dayNumber(d);
        return n >= _dayNumber(minimumDate) && n <= _dayNumber(maximumDate);
    }
    function _step(months) {
        const m = _year * 12 + _month + months;
        const first = _year * 12 + _month;
        const lowest = minimumDate.getFullYear() * 12 + minimumDate.getMonth();
        const highest = maximumDate.getFullYear() * 12 + maximumDate.getMonth();
        if (m < lowest || m > highest)
            return;
        _year = Math.floor(m / 12);
        _month = m % 12;
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    width: 328
    padding: 0

    background: Rectangle {
        radius: 28
        color: AppTheme.light.surfaceContainerHigh
    }

    T.Overlay.modal: ModalBackdrop {}

    contentItem: ColumnLayout {
        spacing: 0

        AppText {
            Layout.leftMargin: 24
            Layout.topMargin: 16
            text: "Select date"
            textStyle: "labelLarge"
            color: AppTheme.light.onSurfaceVariant
        }
        AppText {
            objectName: "headline"
            Layout.leftMargin: 24
            Layout.topMargin: 24
            Layout.bottomMargin: 12
            text: control.selectedDate.toLocaleDateString(Qt.locale("en_US"), "ddd, MMM d")
            textStyle: "headlineLarge"
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.light.outlineVariant
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 12
            Layout.topMargin: 4
            AppText {
                objectName: "monthLabel"
                Layout.fillWidth: true
                text: Qt.locale("en_US").standaloneMonthName(control._month) + " " + control._year
                textStyle: "titleSmall"
                color: AppTheme.light.onSurfaceVariant
            }
            IconButton { objectName: "previousMonth"; iconName: "chevron_left"; tooltip: "Previous month"; onClicked: control._step(-1) }
            IconButton { objectName: "nextMonth"; iconName: "chevron_right"; tooltip: "Next month"; onClicked: control._step(1) }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            // Set once rather than bound: the QML tooling of Qt 6.4 knows no type for a locale.
            Component.onCompleted: locale = Qt.locale("en_US")
            delegate: AppText {
                required property string shortName
                text: shortName.charAt(0)
                textStyle: "bodyLarge"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        MonthGrid {
            id: grid
            objectName: "monthGrid"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            month: control._month
            year: control._year
            // Set once rather than bound, as above.
            Component.onCompleted: locale = Qt.locale("en_US")
            spacing: 0
            delegate: Item {
                id: cell
                objectName: inMonth ? "day" + model.day : ""
                required property var model
                // Built from the day's parts so no time-zone shift can change the day.
                readonly property date day: new Date(model.year, model.month, model.day)
                readonly property bool inMonth: model.month === grid.month
                readonly property bool allowed: inMonth && control._inRange(day)
                readonly property bool selected: inMonth && control._dayNumber(day) === control._dayNumber(control.selectedDate)
                implicitWidth: 40
                implicitHeight: 40
                // A day of the month is a button named by its full date; days of other months
                // are not offered.
                Accessible.role: Accessible.Button
                Accessible.name: cell.day.toLocaleDateString(Qt.locale("en_US"), "d MMMM yyyy")
                Accessible.checkable: true
                Accessible.checked: cell.selected
                Accessible.ignored: !cell.inMonth
                Accessible.onPressAction: if (cell.allowed) control.selectedDate = cell.day
                Rectangle {
                    anchors.centerIn: parent
                    width: 40
                    height: 40
                    radius: 20
                    visible: cell.inMonth
                    color: cell.selected ? AppTheme.light.primary : "transparent"
                    border.width: cell.model.today && !cell.selected ? 1 : 0
                    border.color: AppTheme.light.primary
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: cell.allowed
                    cursorShape: Qt.PointingHandCursor
                    onClicked: control.selectedDate = cell.day
                }
                AppText {
                    anchors.centerIn: parent
                    visible: cell.inMonth
                    Accessible.ignored: true
                    text: cell.model.day
                    textStyle: "bodyLarge"
                    color: cell.selected ? AppTheme.light.onPrimary
                         : !cell.allowed ? AppTheme.light.disabledContent
                         : cell.model.today ? AppTheme.light.primary : AppTheme.light.onSurface
                }
            }
        }
        Row {
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: 12
            Layout.topMargin: 8
            Layout.bottomMargin: 12
            spacing: 8
            TextButton { objectName: "cancelButton"; text: "Cancel"; onClicked: control.close() }
            TextButton {
                objectName: "okButton"
                text: "OK"
                onClicked: {
                    control.picked(control.selectedDate);
                    control.close();
                }
            }
        }
    }
}
