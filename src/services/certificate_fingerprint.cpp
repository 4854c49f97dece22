/*
 * Converts between a certificate's SHA-256 digest and its readable text; the bytes 0xAB 0x0C, for
 * instance, appear as "AB:0C".
 */
#include "certificate_fingerprint.h"

#include <QCryptographicHash>

QString certificateFingerprint(const QSslCertificate& certificate) {
    return fingerprintText(certificate.digest(QCryptographicHash::Sha256));
}

QString fingerprintText(const QByteArray& sha256) {
    return QString::fromLatin1(sha256.toHex(':').toUpper());
}

QByteArray fingerprintDigest(const QString& text) {
    const QStringList pairs = text.trimmed().split(QLatin1Char(':'));
    if (pairs.size() != 32) {
        return {};
    }
    QByteArray digest;
    for (const QString& pair : pairs) {
        bool ok = false;
        const uint value = pair.toUInt(&ok, 16);
        // The length test refuses "A", which would parse as 10; the parse result refuses "GZ".
        if (pair.size() != 2 || !ok) {
            return {};
        }
        digest.append(char(value));
    }
    return digest;
}
