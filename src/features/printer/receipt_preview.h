#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <qqmlintegration.h>

// Shows a picture of a receipt (see receiptImage) at its own size, or narrower when the item is
// narrower, keeping its proportions.
class ReceiptPreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)

public:
    explicit ReceiptPreview(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);

    void paint(QPainter* painter) override;

signals:
    void imageChanged();

private:
    QImage m_image;
};
