#pragma once

#include "server_config.h"

#include <QString>
#include <optional>

class Preferences;

// The shop server this till was pointed at, kept in the user's preferences beside the
// certificate fingerprint the owner confirmed for that address. Without a stored choice the
// build's own server is used.
class ServerChoice {
public:
    static constexpr const char* addressKey = "server_address";
    static constexpr const char* pinAddressKey = "server_pinned_address";
    static constexpr const char* pinKey = "server_pinned_sha256";
    // The variable installers and support set to point the app at a server.
    static constexpr const char* environmentVariable = "OSTREL_SERVER";

    explicit ServerChoice(Preferences& preferences) : m_preferences(preferences) {}

    std::optional<QString> storedAddress() const;
    // The confirmed fingerprint for `address`, if one was confirmed for that very address.
    std::optional<QString> pinFor(const QString& address) const;
    // Stores the address and, when given, the fingerprint confirmed for it (a pin for another
    // address is replaced; without one, a pin already kept for this address stays).
    void store(const QString& address, const QString& confirmedFingerprint = {});

    // The server in use: the stored choice with its pin, else the build's.
    ServerConfig current() const;
    // The server at `address`, with the fingerprint confirmed for it; the trusted CAs and the
    // time-out are `base`'s.
    ServerConfig configFor(const QString& address,
                           const ServerConfig& base = ServerConfig::fromBuild()) const;

private:
    Preferences& m_preferences;
};
