/*
 * Draws a receipt document from top to bottom, starting new pages as it goes. paint() first works
 * out the size of one character cell, then hands each element to drawLines() or drawQr(), or moves
 * or breaks the page itself. Both drawing methods ask ensureRoom() for space before they draw,
 * then move y_ down and set pageUsed_. breakPage() reads that flag, so a page with nothing drawn
 * on it is never followed by another.
 */
#include "receipt_painter.h"

#include "qr_image.h"
#include "receipt_layout.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace receipt;

ReceiptPainter::ReceiptPainter(QPainter& painter, qreal width, qreal pageHeight,
                               std::function<bool()> newPage)
    : painter_(painter), width_(width), pageHeight_(pageHeight), newPage_(std::move(newPage)) {}

// y_ and pageUsed_ are not reset here, so a second call goes on below the first. The profile needs
// at least one column, because the font size is divided by the count.
void ReceiptPainter::paint(const Document& document, const PrinterProfile& profile) {
    columns_ = profile.columns;
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(10);
    const qreal advanceAtTen = QFontMetricsF(font, painter_.device()).horizontalAdvance(u'M');
    // Scales the size measured at 10 points so that the columns fill the width. With a width of
    // 480, 48 columns and an advance of 8, it gives 10 * 480 / (48 * 8) = 12.5 points.
    font.setPointSizeF(10 * width_ / (columns_ * advanceAtTen));
    painter_.setFont(font);
    const QFontMetricsF metrics(font, painter_.device());
    charWidth_ = metrics.horizontalAdvance(u'M');
    lineHeight_ = metrics.lineSpacing();

    for (const Element& element : document.elements()) {
        if (const auto* text = std::get_if<Text>(&element)) {
            const int width = layout::columnsAt(columns_, text->style.width);
            drawLines(layout::fit(text->text, width, text->overflow), text->align, text->style);
        } else if (const auto* row = std::get_if<Row>(&element)) {
            const int width = layout::columnsAt(columns_, row->style.width);
            drawLines(layout::row(row->label, row->amount, width, row->overflow), Align::Left,
                      row->style);
        } else if (const auto* separator = std::get_if<Separator>(&element)) {
            drawLines({QString(columns_, separator->character)}, Align::Left, {});
        } else if (const auto* barcode = std::get_if<Barcode>(&element)) {
            // Bars drawn by a page printer's driver would need its exact dot pitch to scan; a
            // small QR code scans at any resolution, with the text below it for people.
            drawQr(barcode->data.toUtf8(), 0.35);
            drawLines({barcode->data}, Align::Center, {});
        } else if (const auto* qr = std::get_if<QrCode>(&element)) {
            drawQr(qr->data, 0.6);
        } else if (const auto* feed = std::get_if<Feed>(&element)) {
            // A feed does not set pageUsed_, so a cut right after a feed that began a new page
            // does not start one more.
            ensureRoom(lineHeight_ * feed->lines);
            y_ += lineHeight_ * feed->lines;
        } else if (std::holds_alternative<Cut>(element)) {
            breakPage();
        }
    }
}

void ReceiptPainter::drawLines(const QStringList& lines, Align align, const Style& style) {
    const int widthScale = std::clamp(style.width, 1, 8);
    const int heightScale = std::clamp(style.height, 1, 8);
    const int width = layout::columnsAt(columns_, widthScale);
    QFont font = painter_.font();
    font.setBold(style.bold);
    for (const QString& line : lines) {
        ensureRoom(lineHeight_ * heightScale);
        const int lead = layout::leadingSpaces(int(line.size()), width, align);
        painter_.save();
        painter_.setFont(font);
        // The shift comes before the scale and so is in unscaled units: at double width, 3 leading
        // spaces of 10 units move the text by 60.
        painter_.translate(lead * charWidth_ * widthScale, y_);
        painter_.scale(widthScale, heightScale);
        // The spare unit and TextDontClip keep rounding in the metrics from clipping the last
        // character.
        painter_.drawText(QRectF(0, 0, line.size() * charWidth_ + 1, lineHeight_),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, line);
        painter_.restore();
        y_ += lineHeight_ * heightScale;
        pageUsed_ = true;
    }
}

void ReceiptPainter::drawQr(const QByteArray& data, qreal widthFraction) {
    const QImage image = qrImage(data, 1);
    if (image.isNull()) {
        return;
    }
    // Capped at the page height, so that the code fits on a fresh page.
    const qreal side = std::min(width_ * widthFraction, pageHeight_);
    ensureRoom(side);
    painter_.drawImage(QRectF((width_ - side) / 2, y_, side, side), image);
    y_ += side;
    pageUsed_ = true;
}

void ReceiptPainter::ensureRoom(qreal height) {
    // An item taller than the page is drawn on an unused page, since breaking again would gain no
    // room.
    if (y_ + height > pageHeight_ && pageUsed_) {
        breakPage();
    }
}

void ReceiptPainter::breakPage() {
    // When newPage_() returns false, y_ and pageUsed_ stay as they are and the next call asks
    // again.
    if (pageUsed_ && newPage_()) {
        y_ = 0;
        pageUsed_ = false;
    }
}
