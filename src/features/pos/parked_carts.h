#pragma once

#include "features/gadget_list_model.h"
#include "parked_cart_codec.h"
#include "services/local_database.h"
#include "services/parked_cart_store.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

// One parked cart as the list shows it.
struct ParkedCartEntry {
    Q_GADGET
    QML_VALUE_TYPE(parkedCartEntry)
    // `id` is no name for a QML property.
    Q_PROPERTY(QString cartId MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    // "3 items · by cashier"
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)
    // The local time it was parked: "14:32" today, "17 Dec 14:32" before.
    Q_PROPERTY(QString parkedAtText MEMBER parkedAtText CONSTANT)
public:
    QString id;
    QString name;
    QString detail;
    QString parkedAtText;

    bool operator==(const ParkedCartEntry&) const = default;
};

// A parked cart taken out of the list to be resumed.
struct TakenCart {
    QString name;
    parkedcart::Cart cart;
};

// The carts parked at this till, kept in the local database: they survive a restart and a
// sign-out, and any signed-in user sees and resumes them. Every park, resume and discard goes
// through here, and the list is read again after each.
class ParkedCarts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the Sell area")
    Q_PROPERTY(GadgetListModel* entries READ entries CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ParkedCarts(QObject* parent = nullptr);

    // Reads the list of that database.
    void setDatabase(LocalDatabase* database);

    GadgetListModel* entries() { return &m_entries; }
    int count() const { return m_entries.count(); }

    // A parked cart's name when none is typed: "Parked 14:32" (local time).
    static QString defaultName(const QDateTime& localTime);
    Q_INVOKABLE QString defaultNameNow() const;

    QCoro::Task<void> reload();
    // Stores the cart aside under `name` (the default name when blank), parked now by `userName`.
    // Throws what the database throws.
    QCoro::Task<void> park(const QString& name, const parkedcart::Cart& cart,
                           const QString& userName);
    // Takes the cart out of the list: it is resumed once. Nothing when it is gone already.
    QCoro::Task<std::optional<TakenCart>> take(const QString& id);
    // The id of the cart at this row of the list; empty outside it.
    Q_INVOKABLE QString idAt(int row) const;
    // Throws it away, without touching stock or the counter's cart.
    Q_INVOKABLE void discard(const QString& id);
    QCoro::Task<void> discardAsync(const QString& id);

signals:
    void countChanged();

private:
    QPointer<LocalDatabase> m_database;
    GadgetListModel m_entries{ParkedCartEntry::staticMetaObject};
};
