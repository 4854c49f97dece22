import QtQuick
import Ostrel.Kit

// The kit gallery as a window of its own (the app's --gallery flag loads it as the root).
AppWindow {
    // main hands every root window the app's state; the gallery does not use it.
    property QtObject appState

    width: 1280
    height: 800
    visible: true
    title: "Ostrel Retail — kit gallery"

    GalleryPage {
        anchors.fill: parent
    }
}
