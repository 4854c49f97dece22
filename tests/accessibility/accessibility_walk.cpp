#include "accessibility_walk.h"

#include <QAccessibleInterface>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

namespace {

// The attached `Accessible` object of an item, when QML made one.
QObject* accessibleAttached(const QObject* item) {
    for (QObject* child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

QString nameOf(const QObject* object) {
    if (!object)
        return QStringLiteral("?");
    if (!object->objectName().isEmpty())
        return object->objectName();
    QString type = QString::fromLatin1(object->metaObject()->className());
    // QML types carry a suffix such as "_QMLTYPE_12"; keep the type's own name.
    const qsizetype cut = type.indexOf(QLatin1String("_QML"));
    return cut > 0 ? type.left(cut) : type;
}

// The chain of names from the window's content down to `item`, skipping unnamed plain items.
QString itemPath(const QQuickItem* item) {
    QStringList parts;
    for (const QQuickItem* at = item; at && at->parentItem(); at = at->parentItem()) {
        const QString name = nameOf(at);
        if (at == item || !at->objectName().isEmpty() || !name.startsWith(QLatin1String("QQuick")))
            parts.prepend(name);
    }
    return parts.join(QLatin1Char('/'));
}

void walk(QAccessibleInterface* node, const QString& path, int depth, QList<AccessibleNode>& out,
          QSet<QAccessibleInterface*>& seen) {
    if (!node || !node->isValid() || seen.contains(node) || node->state().invisible)
        return;
    seen.insert(node);
    const QString here =
        path.isEmpty() ? nameOf(node->object()) : path + QLatin1Char('/') + nameOf(node->object());
    out.append({here, node->role(), node->text(QAccessible::Name),
                node->text(QAccessible::Description), node->text(QAccessible::Value), node->state(),
                node->object(), depth});
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), here, depth + 1, out, seen);
}

// Whether an item acts on a press or on typing: buttons of every kind, text inputs, enabled
// mouse areas.
bool operable(const QQuickItem* item) {
    if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput") ||
        item->inherits("QQuickTextEdit"))
        return true;
    // MouseArea has an `enabled` of its own that QQuickItem::isEnabled() does not see.
    return item->inherits("QQuickMouseArea") && item->property("enabled").toBool();
}

// Whether the item or an ancestor says it is left out on purpose (Accessible.ignored: a pointer
// aid whose job an accessible control next to it does).
bool leftOut(const QQuickItem* item) {
    for (const QQuickItem* at = item; at; at = at->parentItem()) {
        const QObject* attached = accessibleAttached(at);
        if (attached && attached->property("ignored").toBool())
            return true;
    }
    return false;
}

// Whether some of the item is on the window: inside the window and inside every ancestor that
// clips (a scrolled list or form shows only what lies in its viewport).
bool inView(const QQuickItem* item) {
    if (!item || !item->window() || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    const QRectF window(QPointF(0, 0), item->window()->size());
    QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) & window;
    for (const QQuickItem* at = item->parentItem(); at && !shown.isEmpty(); at = at->parentItem()) {
        if (at->clip())
            shown &= at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
    }
    return !shown.isEmpty();
}

void collectOperable(QQuickItem* item, QList<QQuickItem*>& out) {
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    if (operable(item) && item->width() > 0 && item->height() > 0)
        out.append(item);
    for (QQuickItem* child : item->childItems())
        collectOperable(child, out);
}

} // namespace

void activateAccessibility() {
    QAccessible::setActive(true);
}

QList<AccessibleNode> accessibleTree(QQuickWindow* window) {
    activateAccessibility();
    QList<AccessibleNode> nodes;
    QSet<QAccessibleInterface*> seen;
    walk(QAccessible::queryAccessibleInterface(window), QString(), 0, nodes, seen);
    return nodes;
}

bool isInteractiveRole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ListItem:
    case QAccessible::Cell:
        return true;
    default:
        return false;
    }
}

namespace {
bool isOperable(const AccessibleNode& node) {
    if (isInteractiveRole(node.role))
        return true;
    // Any node a screen reader can press is a control to its user, whatever its role says.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(node.object);
    QAccessibleActionInterface* actions = face ? face->actionInterface() : nullptr;
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}
} // namespace

QStringList accessibilityOffenders(QQuickWindow* window) {
    QStringList offenders;
    const QList<AccessibleNode> nodes = accessibleTree(window);
    QSet<const QObject*> controls;
    // The controls above the node being looked at (the walk is depth first).
    QList<const AccessibleNode*> enclosing;
    for (const AccessibleNode& node : nodes) {
        while (!enclosing.isEmpty() && enclosing.last()->depth >= node.depth)
            enclosing.removeLast();
        const bool operable = isOperable(node);
        // A dialog is no control, but a screen reader announces it by its name.
        if (!operable && node.role != QAccessible::Dialog)
            continue;
        if (node.name.trimmed().isEmpty())
            offenders.append(QStringLiteral("no name: %1 (role 0x%2)")
                                 .arg(node.path)
                                 .arg(int(node.role), 0, 16));
        if (!operable)
            continue;
        controls.insert(node.object);
        // One control met twice: a pressable node inside another of the same name.
        for (const AccessibleNode* outer : enclosing) {
            if (!node.name.isEmpty() && outer->name == node.name)
                offenders.append(
                    QStringLiteral("met twice: %1 inside %2").arg(node.path, outer->path));
        }
        // A control the user sees must be showing to a screen reader, or it skips it.
        if (node.state.offscreen && inView(qobject_cast<const QQuickItem*>(node.object)))
            offenders.append(QStringLiteral("not showing while in view: %1").arg(node.path));
        enclosing.append(&node);
    }
    // Fields of one name on a screen cannot be told apart by ear.
    QHash<QString, int> fieldNames;
    for (const AccessibleNode& node : nodes) {
        if (node.role == QAccessible::EditableText && !node.state.passwordEdit)
            ++fieldNames[node.name];
    }
    for (auto field = fieldNames.cbegin(); field != fieldNames.cend(); ++field) {
        if (field.value() > 1)
            offenders.append(
                QStringLiteral("%1 fields named \"%2\"").arg(field.value()).arg(field.key()));
    }
    QList<QQuickItem*> items;
    collectOperable(window->contentItem(), items);
    for (QQuickItem* item : items) {
        bool covered = false;
        for (const QQuickItem* at = item; at && !covered; at = at->parentItem())
            covered = controls.contains(at);
        if (!covered && !leftOut(item))
            offenders.append(QStringLiteral("not in the tree: %1").arg(itemPath(item)));
    }
    return offenders;
}

bool pressAccessible(QQuickWindow* window, QAccessible::Role role, const QString& name) {
    for (const AccessibleNode& node : accessibleTree(window)) {
        if (node.role != role || node.name != name)
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(node.object);
        QAccessibleActionInterface* actions = face ? face->actionInterface() : nullptr;
        const QString press = QAccessibleActionInterface::pressAction();
        if (!actions || !actions->actionNames().contains(press))
            return false;
        actions->doAction(press);
        return true;
    }
    return false;
}

QString describeTree(const QList<AccessibleNode>& nodes) {
    QString text;
    for (const AccessibleNode& node : nodes) {
        text +=
            QString(node.depth * 2, QLatin1Char(' ')) + QStringLiteral("0x%1 %2 \"%3\"")
                                                            .arg(int(node.role), 0, 16)
                                                            .arg(nameOf(node.object), node.name);
        if (!node.value.isEmpty())
            text += QStringLiteral(" value \"%1\"").arg(node.value);
        if (!node.description.isEmpty())
            text += QStringLiteral(" (%1)").arg(node.description);
        if (node.state.passwordEdit)
            text += QStringLiteral(" password");
        if (node.state.checkable)
            text += node.state.checked ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
        if (node.state.offscreen)
            text += QStringLiteral(" offscreen");
        text += QLatin1Char('\n');
    }
    return text;
}
