#pragma once

#include <QByteArray>
#include <QString>

// Checks that a downloaded installer carries a valid signature of the publisher this build trusts.
class InstallerVerifier {
public:
    virtual ~InstallerVerifier() = default;
    virtual bool verify(const QString& file) const = 0;

    // The verifier of this platform, trusting `trustedPublisher` (a build setting).
    static const InstallerVerifier& forPlatform(const QByteArray& trustedPublisher);
};

// Where the operating system has no code-signing check of its own: the installer ends with an
// Ed25519 signature of all bytes before it and an 8-byte marker, checked against the trusted
// publisher's public key (hex). A missing or malformed key trusts nothing.
class EmbeddedSignatureVerifier final : public InstallerVerifier {
public:
    explicit EmbeddedSignatureVerifier(const QByteArray& publicKeyHex);
    bool verify(const QString& file) const override;

private:
    QByteArray m_publicKey; // empty when unusable
};
