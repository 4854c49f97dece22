/*
 * Carries a rendered receipt to the item that paints it. Setting a picture stores its image and
 * column count, then emits changed; the item answers by taking the image's size as its implicit
 * size and asking for a repaint. Painting reads the image from the picture again, so the item
 * holds no copy between repaints.
 */
#include "receipt_preview.h"

#include <QPainter>

void ReceiptPicture::set(const QImage& image, int columns) {
    m_image = image;
    m_columns = columns;
    emit changed();
}

ReceiptPreview::ReceiptPreview(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ReceiptPreview::setPicture(ReceiptPicture* picture) {
    if (picture == m_picture) {
        return;
    }
    if (m_picture) {
        disconnect(m_picture, nullptr, this, nullptr);
    }
    m_picture = picture;
    if (picture) {
        connect(picture, &ReceiptPicture::changed, this, &ReceiptPreview::follow);
    }
    follow();
    emit pictureChanged();
}

void ReceiptPreview::follow() {
    const QImage image = m_picture ? m_picture->image() : QImage();
    setImplicitSize(image.width(), image.height());
    update();
}

void ReceiptPreview::paint(QPainter* painter) {
    const QImage image = m_picture ? m_picture->image() : QImage();
    if (image.isNull()) {
        return;
    }
    // An image 480 wide in an item 360 wide is drawn at 0.75, and smoothed; a wider item leaves
    // the scale at 1.
    const qreal scale = std::min(1.0, width() / image.width());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, scale < 1.0);
    painter->drawImage(QRectF(0, 0, image.width() * scale, image.height() * scale), image);
}
