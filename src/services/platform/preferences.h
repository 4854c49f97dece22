#pragma once

#include <QSettings>
#include <QString>
#include <memory>
#include <optional>

// The preferences store of the operating-system user: texts and yes/no values by key. Tests pass a
// file of their own; the app uses the per-user default location.
class Preferences {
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
