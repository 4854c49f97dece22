#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

class QQuickWindow;

// One node of what a screen reader sees of a window.
struct AccessibleNode {
    QString path; // the chain of object names (or class names) from the window down
    QAccessible::Role role;
    QString name;
    QString description;
    QString value; // text(QAccessible::Value), for fields and static text
    QAccessible::State state;
    QObject* object = nullptr;
    int depth = 0;
};

// Tells every item made so far that a screen reader listens, so it builds its accessible part.
// The offscreen platform never says so itself, and items made later hear nothing: the walk below
// calls this each time.
void activateAccessibility();

// The accessible tree of `window` as a screen reader walks it: from the window's interface down
// through child(i), leaving out invisible subtrees.
QList<AccessibleNode> accessibleTree(QQuickWindow* window);

// Whether a role is one a user operates (buttons, fields, tabs, menu entries, …).
bool isInteractiveRole(QAccessible::Role role);

// What a screen-reader user could not use: controls (nodes of an interactive role, or that offer a
// press) and dialogs without a name, a control inside another of the same name (met twice), a
// control on the window that is not showing to a screen reader, shown and enabled items (buttons,
// text inputs, mouse areas) that no control stands for and that are not left out on purpose
// (Accessible.ignored), and text fields that share a name. One line per offender, with its object
// path.
QStringList accessibilityOffenders(QQuickWindow* window);

// Presses the shown node of `role` named `name` through its accessible action, the way a screen
// reader does; false when there is no such node or it offers no press.
bool pressAccessible(QQuickWindow* window, QAccessible::Role role, const QString& name);

// The tree as indented text, for a failing test's output and for looking at a screen.
QString describeTree(const QList<AccessibleNode>& nodes);
