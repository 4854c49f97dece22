/*
 * Keeps one document item as plain text that QML fields can edit; nothing is parsed or validated
 * here, so an empty or non-numeric quantity is stored like any other. Edits to each field run
 * through one shared setter, which announces them with a common signal.
 */
#pragma once

#include <QObject>
#include <QString>
#include <qqmlintegration.h>

// One editable item of the document editor: the three texts of its fields as typed.
class DocumentLine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the document editor")
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString quantity READ quantity WRITE setQuantity NOTIFY changed)
    Q_PROPERTY(QString unitPrice READ unitPrice WRITE setUnitPrice NOTIFY changed)

public:
    DocumentLine(QString description, QString quantity, QString unitPrice,
                 QObject* parent = nullptr)
        : QObject(parent), m_description(std::move(description)), m_quantity(std::move(quantity)),
          m_unitPrice(std::move(unitPrice)) {}

    QString description() const { return m_description; }
    QString quantity() const { return m_quantity; }
    QString unitPrice() const { return m_unitPrice; }
    void setDescription(const QString& text) { set(m_description, text); }
    void setQuantity(const QString& text) { set(m_quantity, text); }
    void setUnitPrice(const QString& text) { set(m_unitPrice, text); }

signals:
    // Carries no hint of which field was edited, so a listener has to read again whatever it
    // depends on.
    void changed();

private:
    // Writing back the same text emits nothing, which keeps a two-way binding from triggering
    // itself endlessly.
    void set(QString& field, const QString& text) {
        if (field != text) {
            field = text;
            emit changed();
        }
    }

    QString m_description;
    QString m_quantity;
    QString m_unitPrice;
};
