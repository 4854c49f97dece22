/*
 * Checks an installer against the Ed25519 signature block at its own end. The constructor decodes
 * the key once, and verify() maps the file, compares the marker and lets libsodium check the
 * signature over the bytes before the block. Whatever fails on the way, an unusable key included,
 * gives false.
 */
#include "installer_verifier.h"

#include "installer_signature.h"

#include <QFile>
#include <cstring>
#include <sodium.h>

EmbeddedSignatureVerifier::EmbeddedSignatureVerifier(const QByteArray& publicKeyHex) {
    const QByteArray key = QByteArray::fromHex(publicKeyHex.trimmed());
    // fromHex() skips characters that are not hex digits, so the text length is compared too: 32
    // key bytes need exactly 64 digits.
    if (key.size() == crypto_sign_PUBLICKEYBYTES &&
        publicKeyHex.trimmed().size() == 2 * key.size()) {
        m_publicKey = key;
    }
}

bool EmbeddedSignatureVerifier::verify(const QString& file) const {
    if (m_publicKey.isEmpty() || sodium_init() < 0) {
        return false;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = in.size();
    const auto block = static_cast<qint64>(installersig::blockSize);
    if (size < block) {
        return false;
    }
    // Mapped rather than read: installers can be large.
    const uchar* data = in.map(0, size);
    if (!data) {
        return false;
    }
    // With a 72-byte block, a file of 1000 bytes has 928 program bytes, the signature at 928 and
    // the marker at 992.
    const qint64 programSize = size - block;
    const uchar* signature = data + programSize;
    const uchar* marker = signature + installersig::signatureSize;
    const bool valid = std::memcmp(marker, installersig::marker, installersig::markerSize) == 0 &&
                       crypto_sign_verify_detached(
                           signature, data, static_cast<unsigned long long>(programSize),
                           reinterpret_cast<const unsigned char*>(m_publicKey.constData())) == 0;
    in.unmap(const_cast<uchar*>(data));
    return valid;
}

#ifndef Q_OS_WIN
const InstallerVerifier& InstallerVerifier::forPlatform(const QByteArray& trustedPublisher) {
    // Built on the first call, so a different key passed later has no effect.
    static const EmbeddedSignatureVerifier verifier(trustedPublisher);
    return verifier;
}
#endif
