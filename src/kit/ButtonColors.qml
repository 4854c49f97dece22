import QtQuick
import Ostrel.Kit

// The colours of the kit's buttons by variant and state, shared by KitButton and IconButton.
QtObject {
    // "filled", "tonal", "outlined", "text" or "standard"
    property string variant: "filled"
    property bool enabled: true
    // The content colour of the variants without a container (outlined, text, standard).
    property color plainContent: AppTheme.light.primary

    readonly property var _t: AppTheme.light
    readonly property bool _filled: variant === "filled"
    readonly property bool _tonal: variant === "tonal"

    readonly property color content: !enabled ? _t.disabledContent
                                   : _filled ? _t.onPrimary
                                   : _tonal ? _t.onSecondaryContainer
                                   : plainContent
    readonly property color container: !(_filled || _tonal) ? "transparent"
                                     : !enabled ? _t.disabledContainer
                                     : _filled ? _t.primary
                                     : _t.secondaryContainer
    readonly property int borderWidth: variant === "outlined" ? 1 : 0
    readonly property color border: enabled ? _t.outline : _t.disabledContainer
}
