import QtQuick
import Ostrel.Kit

// The dimmed backdrop behind the kit's modal dialogs and sheets (their T.Overlay.modal).
Rectangle {
    color: AppTheme.light.backdrop
    Behavior on opacity { NumberAnimation { duration: 150 } }
}
