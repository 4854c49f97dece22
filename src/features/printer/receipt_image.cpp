#include "receipt_image.h"

#include "services/receipt_printer/receipt_painter.h"

#include <QPainter>

namespace {

// Thermal printers print 8 dots a millimetre.
constexpr qreal dotsPerMm = 8;
// Generous room for one receipt; the strip is trimmed to what was drawn.
constexpr int longestStrip = 6000;

// The last row with anything drawn on it, or -1.
int lastInkedRow(const QImage& image) {
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] != qRgb(255, 255, 255)) {
                return y;
            }
        }
    }
    return -1;
}

} // namespace

int paperWidthMm(const PrinterProfile& profile) {
    return profile.dotsPerLine <= 384 ? 58 : 80;
}

QImage receiptImage(const receipt::Document& document, const PrinterProfile& profile,
                    qreal pixelsPerDot) {
    const qreal printable = profile.dotsPerLine * pixelsPerDot;
    const qreal paper = paperWidthMm(profile) * dotsPerMm * pixelsPerDot;
    const qreal margin = (paper - printable) / 2;
    const qreal topAndBottom = margin;

    // Drawn first on a tall strip: the painter decides the lines, the strip is trimmed after.
    QImage content(QSize(int(std::ceil(printable)), longestStrip), QImage::Format_RGB32);
    content.fill(Qt::white);
    {
        QPainter painter(&content);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::black);
        // A cut asks for a new page; the strip goes on.
        ReceiptPainter receiptPainter(painter, printable, longestStrip, [] { return false; });
        receiptPainter.paint(document, profile);
    }
    const int used = lastInkedRow(content) + 1;

    QImage strip(QSize(int(std::ceil(paper)), int(std::ceil(used + 2 * topAndBottom))),
                 QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    painter.drawImage(QPointF(margin, topAndBottom), content, QRectF(0, 0, content.width(), used));
    return strip;
}
