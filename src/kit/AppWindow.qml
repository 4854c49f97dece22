import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.Kit

// The app's frame: applies the theme to everything inside and hosts the snack-bar messages.
ApplicationWindow {
    id: window

    title: "Ostrel Retail"
    color: AppTheme.light.background
    font.family: AppTheme.light.fontFamily

    Material.theme: Material.Light
    Material.primary: AppTheme.light.primary
    Material.accent: AppTheme.light.primary
    Material.background: AppTheme.light.background
    Material.foreground: AppTheme.light.ink

    // An item along the bottom edge that messages must stay above (the shell's navigation bar).
    // It empties by itself when that item goes away.
    property Item snackBarAbove: null

    // A line along the window's bottom edge, the message drawn above it: a host covering the
    // window would be the topmost item under every wheel turn, and with a full-screen dialog open
    // the overlay drops wheel events whose topmost item lies outside the dialog.
    SnackBarHost {
        keepClearOf: window.snackBarAbove
        parent: Overlay.overlay
        z: 1000
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0
    }
}
