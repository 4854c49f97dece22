/*
 * Keeps texts and flags in QSettings, with a sync after each change so that it reaches the storage
 * at once.
 */
#include "preferences.h"

Preferences::Preferences() : m_settings(std::make_unique<QSettings>()) {}

Preferences::Preferences(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

std::optional<QString> Preferences::text(const QString& key) const {
    const QVariant value = m_settings->value(key);
    // A value stored as another type counts as absent instead of being converted.
    if (!value.isValid() || value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

void Preferences::setText(const QString& key, const QString& value) {
    m_settings->setValue(key, value);
    m_settings->sync();
}

bool Preferences::flag(const QString& key) const {
    const QVariant value = m_settings->value(key);
    // An INI file gives flags back as text, which toBool() converts: "false", "0" and an empty
    // text are false, as is a missing key.
    return value.isValid() && value.toBool();
}

void Preferences::setFlag(const QString& key, bool value) {
    m_settings->setValue(key, value);
    m_settings->sync();
}

void Preferences::remove(const QString& key) {
    m_settings->remove(key);
    m_settings->sync();
}
