/*
 * Builds a themed QML window around a snippet of test markup and offers helpers that look up its
 * objects and send it key events, with an in-memory token store beside it. A QmlWindow prepares
 * its engine, starts collecting warnings, loads the snippet and waits for the window, so a failed
 * load leaves a null window and the reasons in the warnings. Lookups follow both QObject children
 * and visual children. The style and fonts must be set up before the first window is made.
 */
#include "ui_test_support.h"

#include "app/qml_engine_setup.h"
#include "kit/fonts.h"
#include "services/server_config.h"
#include "stand_in_server.h"

#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickStyle>
#include <QtTest>

void setUpUiTests() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerBundledFonts();
}

QCoro::Task<std::optional<QString>> MemoryTokenStore::read(QString name) {
    // A stored empty string is returned as a value; only a missing name gives nullopt.
    if (values.contains(name))
        co_return values.value(name);
    co_return std::nullopt;
}

QCoro::Task<void> MemoryTokenStore::write(QString name, QString value) {
    values.insert(name, value);
    co_return;
}

QCoro::Task<void> MemoryTokenStore::remove(QString name) {
    values.remove(name);
    co_return;
}

QmlWindow::QmlWindow(const QString& body, QSize size, const QVariantMap& properties)
    : engine(std::make_unique<QQmlApplicationEngine>()) {
    configureQmlEngine(*engine);
    // Connected before loading, since load errors are reported during loadData. The list is
    // declared before the engine and so outlives it.
    QObject::connect(engine.get(), &QQmlEngine::warnings, engine.get(),
                     [this](const QList<QQmlError>& list) {
                         for (const QQmlError& error : list)
                             warnings.append(error.toString());
                     });
    for (auto it = properties.begin(); it != properties.end(); ++it)
        engine->rootContext()->setContextProperty(it.key(), it.value());
    // The body is filled in last, so a "%1" inside it stays as written.
    const QString source = QStringLiteral("import QtQuick\nimport QtQuick.Layouts\nimport Ostrel\n"
                                          "AppWindow { width: %1; height: %2; visible: true\n%3\n}")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(body);
    engine->loadData(source.toUtf8(), QUrl(QStringLiteral("qrc:/test/Window.qml")));
    if (!engine->rootObjects().isEmpty())
        m_window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    if (m_window) {
        m_window->requestActivate();
        if (!QTest::qWaitForWindowExposed(m_window))
            qWarning("test window was not exposed");
    }
}

QmlWindow::~QmlWindow() = default;

namespace {
// Many items are reachable both as QObject children and as visual children; `seen` keeps them from
// being listed twice and ends the recursion. Delegates may have only a visual parent, hence the
// second walk.
void collect(QObject* object, const QString& name, QList<QObject*>& found, QSet<QObject*>& seen) {
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    if (object->objectName() == name)
        found.append(object);
    for (QObject* child : object->children())
        collect(child, name, found, seen);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        for (QQuickItem* child : item->childItems())
            collect(child, name, found, seen);
    }
}
} // namespace

QList<QObject*> findAllIn(QQuickWindow* window, const QString& name) {
    QList<QObject*> found;
    QSet<QObject*> seen;
    if (window) {
        collect(window, name, found, seen);
        // The window is no QQuickItem, so its visual tree needs a start of its own.
        collect(window->contentItem(), name, found, seen);
    }
    return found;
}

QList<QObject*> QmlWindow::findAll(const QString& name) const {
    return findAllIn(m_window, name);
}

QObject* QmlWindow::find(const QString& name) const {
    const QList<QObject*> all = findAll(name);
    return all.isEmpty() ? nullptr : all.first();
}

bool shown(const QObject* object) {
    const auto* item = qobject_cast<const QQuickItem*>(object);
    return item && item->isVisible() && item->window();
}

QPoint centreOf(const QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

QString textOf(QObject* object) {
    return object ? object->property("text").toString() : QString();
}

void keyAt(QQuickWindow* window, int key, const QString& text, qint64 atMs,
           Qt::KeyboardModifiers modifiers) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, modifiers, text);
        // The stamp is set by hand, so tests can simulate typing speeds without waiting.
        event.setTimestamp(quint64(atMs));
        QCoreApplication::sendEvent(window, &event);
    }
}
