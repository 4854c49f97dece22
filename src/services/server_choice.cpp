/*
 * Keeps the chosen server's address and a confirmed certificate fingerprint as separate
 * preferences, and builds the connection settings from them. current() reads the address and
 * passes it to configFor, which adds the pin only if pinFor finds one for that address.
 */
#include "server_choice.h"

#include "certificate_fingerprint.h"
#include "platform/preferences.h"

std::optional<QString> ServerChoice::storedAddress() const {
    const std::optional<QString> stored = m_preferences.text(QLatin1String(addressKey));
    if (!stored) {
        return std::nullopt;
    }
    // The stored text is checked again on reading, so a value that is no valid address counts as
    // no choice and current() uses the build's server.
    return ServerConfig::normalizedAddress(*stored);
}

std::optional<QString> ServerChoice::pinFor(const QString& address) const {
    const std::optional<QString> pinned = m_preferences.text(QLatin1String(pinAddressKey));
    const std::optional<QString> pin = m_preferences.text(QLatin1String(pinKey));
    if (!pinned || !pin || *pinned != address || fingerprintDigest(*pin).isEmpty()) {
        return std::nullopt;
    }
    return pin;
}

void ServerChoice::store(const QString& address, const QString& confirmedFingerprint) {
    if (!confirmedFingerprint.isEmpty()) {
        m_preferences.setText(QLatin1String(pinAddressKey), address);
        m_preferences.setText(QLatin1String(pinKey), confirmedFingerprint);
    }
    m_preferences.setText(QLatin1String(addressKey), address);
}

ServerConfig ServerChoice::current() const {
    const std::optional<QString> stored = storedAddress();
    return stored ? configFor(*stored) : ServerConfig::fromBuild();
}

ServerConfig ServerChoice::configFor(const QString& address, const ServerConfig& base) const {
    ServerConfig config = base;
    config.baseUrl = ServerConfig::forAddress(address).baseUrl;
    // A pin in `base` belongs to the address of `base`, so it must not carry over to this one.
    config.pinnedSha256.clear();
    if (const std::optional<QString> pin = pinFor(address)) {
        config.pinnedSha256 = fingerprintDigest(*pin);
    }
    return config;
}
