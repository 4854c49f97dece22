#pragma once

// Loads the bundled Roboto faces and the Material Icons font into the application's font
// database and makes Roboto the default text font. Call it once after the QGuiApplication exists
// and before the first QML engine, so the controls' style picks Roboto up.
// Returns false when a font file could not be loaded.
bool registerBundledFonts();
