#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QString>

// A certificate's SHA-256 fingerprint in the form the server prints it at set-up: uppercase hex
// pairs joined by colons ("AB:CD:…"), so the owner can compare the two by eye.
QString certificateFingerprint(const QSslCertificate& certificate);
QString fingerprintText(const QByteArray& sha256);
// The digest a fingerprint text names; empty for text that is not 32 colon-separated hex pairs.
QByteArray fingerprintDigest(const QString& text);
