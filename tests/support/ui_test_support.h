#pragma once

#include "services/platform/token_store.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>
#include <chrono>
#include <memory>

// Material style and the bundled fonts, as the app sets them up; call before the first engine.
void setUpUiTests();

// A token store in memory, so screen tests need no keyring.
class MemoryTokenStore : public TokenStore {
public:
    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<void> write(QString name, QString value) override;
    QCoro::Task<void> remove(QString name) override;

    QHash<QString, QString> values;
};

// An engine showing `body` (QML items, with QtQuick.Layouts and Ostrel imported) inside the themed
// app window of the given size; the window is exposed when this returns.
struct QmlWindow {
    QmlWindow(const QString& body, QSize size, const QVariantMap& properties = {});
    ~QmlWindow();

    QQuickWindow* window() const { return m_window; }
    // The first object named `name` among the window's items and popups (depth first).
    QObject* find(const QString& name) const;
    template <typename T> T* find(const QString& name) const {
        return qobject_cast<T*>(find(name));
    }
    QList<QObject*> findAll(const QString& name) const;
    QStringList warnings;

    std::unique_ptr<QQmlApplicationEngine> engine;

private:
    QQuickWindow* m_window = nullptr;
};

// Every object named `name` in a window, items and popups, delegates of views and repeaters
// included (depth first).
QList<QObject*> findAllIn(QQuickWindow* window, const QString& name);

// Whether an item and all its ancestors are visible.
bool shown(const QObject* item);
// The centre of an item in window coordinates.
QPoint centreOf(const QQuickItem* item);

// The text property of a control, empty when there is no control.
QString textOf(QObject* object);
// Presses and releases a key on the window as the window system would hand it over, stamped
// `atMs` (scanner bursts and a person's typing differ only in these stamps).
void keyAt(QQuickWindow* window, int key, const QString& text, qint64 atMs,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
