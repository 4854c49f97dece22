#pragma once

#include <QObject>
#include <QString>
#include <qqmlintegration.h>

// The sign-in screen's fixed texts as QML reads them.

// One feature card: its title, its line of description and its Material Icons name.
struct LoginFeature {
    Q_GADGET
    QML_VALUE_TYPE(loginFeature)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
public:
    QString title;
    QString description;
    QString icon;

    bool operator==(const LoginFeature&) const = default;
};

// One icon-and-text note about where and how the app runs.
struct LoginPlatformNote {
    Q_GADGET
    QML_VALUE_TYPE(loginPlatformNote)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
public:
    QString text;
    QString icon;

    bool operator==(const LoginPlatformNote&) const = default;
};
