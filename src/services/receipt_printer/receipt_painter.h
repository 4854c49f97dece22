#pragma once

#include "printer_profile.h"
#include "receipt_document.h"

#include <functional>

class QPainter;

// Draws a receipt with QPainter for printers driven through their system driver (and for PDF):
// the same characters on the same lines as on a receipt printer, in a fixed-pitch font sized so
// that the profile's columns fill `width`, QR codes as pictures and barcodes as their text. A cut
// starts a new page, as does running out of page; the drawer pulse has no meaning here.
class ReceiptPainter {
public:
    // newPage() starts the next page and returns false when it cannot.
    ReceiptPainter(QPainter& painter, qreal width, qreal pageHeight, std::function<bool()> newPage);

    void paint(const receipt::Document& document, const PrinterProfile& profile);

private:
    void drawLines(const QStringList& lines, receipt::Align align, const receipt::Style& style);
    // A QR code as wide as `widthFraction` of the paper, centred.
    void drawQr(const QByteArray& data, qreal widthFraction);
    void ensureRoom(qreal height);
    void breakPage();

    QPainter& painter_;
    qreal width_;
    qreal pageHeight_;
    std::function<bool()> newPage_;
    int columns_ = 48;
    qreal charWidth_ = 0;
    qreal lineHeight_ = 0;
    qreal y_ = 0;
    bool pageUsed_ = false;
};
