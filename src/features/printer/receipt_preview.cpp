#include "receipt_preview.h"

#include <QPainter>

ReceiptPreview::ReceiptPreview(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ReceiptPreview::setImage(const QImage& image) {
    m_image = image;
    setImplicitSize(image.width(), image.height());
    update();
    emit imageChanged();
}

void ReceiptPreview::paint(QPainter* painter) {
    if (m_image.isNull()) {
        return;
    }
    const qreal scale = std::min(1.0, width() / m_image.width());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, scale < 1.0);
    painter->drawImage(QRectF(0, 0, m_image.width() * scale, m_image.height() * scale), m_image);
}
