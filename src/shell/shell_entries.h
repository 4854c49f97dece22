#pragma once

#include <QObject>
#include <QString>
#include <qqmlintegration.h>

// The shell's fixed lists as QML reads them: its areas, its menu and its keyboard shortcuts.

// One area of the navigation; `shortcut` ("Alt+1"…) selects it.
struct ShellDestination {
    Q_GADGET
    QML_VALUE_TYPE(shellDestination)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QString selectedIcon MEMBER selectedIcon CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString shortcut MEMBER shortcut CONSTANT)
public:
    QString label;
    QString icon;
    QString selectedIcon;
    QString title;
    QString shortcut;

    bool operator==(const ShellDestination&) const = default;
};

// One entry of the shell's menu, chosen by its `value`; `counted` marks the entry that shows the
// count of operations waiting to sync.
struct ShellMenuEntry {
    Q_GADGET
    QML_VALUE_TYPE(shellMenuEntry)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(bool counted MEMBER counted CONSTANT)
public:
    QString value;
    QString icon;
    QString label;
    bool counted = false;

    bool operator==(const ShellMenuEntry&) const = default;
};

// One row of the keyboard shortcuts dialog: the keys and what they do.
struct KeyboardShortcutEntry {
    Q_GADGET
    QML_VALUE_TYPE(keyboardShortcutEntry)
    Q_PROPERTY(QString keys MEMBER keys CONSTANT)
    Q_PROPERTY(QString action MEMBER action CONSTANT)
public:
    QString keys;
    QString action;

    bool operator==(const KeyboardShortcutEntry&) const = default;
};
