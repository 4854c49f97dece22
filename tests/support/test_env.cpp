/*
 * Builds what tests need around sign-in: separate storage for each TestEnv, and tokens shaped like
 * a JWT with a payload the test chooses.
 */
#include "test_env.h"

#include <QCoreApplication>
#include <QUuid>

namespace {
QString uniqueServiceName() {
    return QStringLiteral("Ostrel Retail test %1")
        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}
} // namespace

// Both members depend on their own constructor argument only, but dir must stay declared before
// preferences, whose path lies inside it.
TestEnv::TestEnv()
    : preferences(dir.filePath(QStringLiteral("preferences.ini"))), tokens(uniqueServiceName()) {}

QString makeToken(const QByteArray& payloadJson, bool padded) {
    const auto options = padded ? QByteArray::Base64UrlEncoding
                                : QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    // Header and payload share the same padding choice; the third part is fixed text, not computed
    // from them.
    const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(options);
    return QString::fromLatin1(header + '.' + payloadJson.toBase64(options) + ".c2lnbmF0dXJl");
}

QString makeTokenExpiringAt(qint64 secondsSinceEpoch) {
    return makeToken(QByteArray(R"({"sub":"1","exp":)") + QByteArray::number(secondsSinceEpoch) +
                     '}');
}
