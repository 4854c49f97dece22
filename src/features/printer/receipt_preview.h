#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <qqmlintegration.h>

// A picture of a receipt (see receiptImage) that changes as its settings do, shared between the
// state that draws it and the item that shows it.
class ReceiptPicture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Drawn by a settings state")
    Q_PROPERTY(int columns READ columns NOTIFY changed)

public:
    using QObject::QObject;

    QImage image() const { return m_image; }
    int columns() const { return m_columns; }
    void set(const QImage& image, int columns);

signals:
    void changed();

private:
    QImage m_image;
    int m_columns = 0;
};

// Shows a receipt picture at its own size, or narrower when the item is narrower, keeping its
// proportions; its implicit size is the picture's.
class ReceiptPreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ReceiptPicture* picture READ picture WRITE setPicture NOTIFY pictureChanged)

public:
    explicit ReceiptPreview(QQuickItem* parent = nullptr);

    ReceiptPicture* picture() const { return m_picture; }
    void setPicture(ReceiptPicture* picture);

    void paint(QPainter* painter) override;

signals:
    void pictureChanged();

private:
    void follow();

    QPointer<ReceiptPicture> m_picture;
};
