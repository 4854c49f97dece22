#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <memory>
#include <optional>
#include <qqmlintegration.h>

// The preferences store of the operating-system user: texts and yes/no values by key. Tests pass a
// file of their own; the app uses the per-user default location. A QObject only so that QML can
// hand it, typed, from the root to the shell.
class Preferences : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Handed over by the root")
public:
    Preferences();
    explicit Preferences(const QString& iniFile);

    std::optional<QString> text(const QString& key) const;
    void setText(const QString& key, const QString& value);
    bool flag(const QString& key) const;
    void setFlag(const QString& key, bool value);
    void remove(const QString& key);

private:
    std::unique_ptr<QSettings> m_settings;
};
