#pragma once

#include "code_page.h"

#include <optional>

// How a QR code reaches the paper: the printer's own QR command, or a picture of it for printers
// that garble (or lack) the native command.
enum class QrMode { Native, Raster };

// What differs from one receipt printer to the next.
struct PrinterProfile {
    int columns = 48;      // characters per line in the normal font
    int dotsPerLine = 576; // printable width in dots, for raster images
    CodePage codePage = CodePage::Cp858;
    // ESC t n for printers that number their tables their own way; else the usual number.
    std::optional<int> codePageSelector;
    QrMode qrMode = QrMode::Native;
    int qrModuleDots = 6; // size of one QR module in dots
    int drawerPin = 2;    // the drawer kick connector pin: 2 or 5
    int drawerPulseOnMs = 100;
    int drawerPulseOffMs = 200;

    int codePageNumber() const {
        return codePageSelector.value_or(codepage::standardSelector(codePage));
    }

    // The usual paper widths: 58 mm paper holds 32 characters, 80 mm paper 48 (42 on printers
    // with a wider font).
    static PrinterProfile paper58mm() {
        PrinterProfile profile;
        profile.columns = 32;
        profile.dotsPerLine = 384;
        profile.qrModuleDots = 4;
        return profile;
    }
    static PrinterProfile paper80mm() { return {}; }
    static PrinterProfile paper80mmWideFont() {
        PrinterProfile profile;
        profile.columns = 42;
        return profile;
    }
};
