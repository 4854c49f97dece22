/*
 * Reads single fields from a JSON Web Token's payload without verifying the token. Every public
 * function decodes the token afresh through one helper and returns nothing if any step fails, so
 * callers never see an exception for malformed input.
 */
#include "jwt_expiry.h"

#include <QByteArray>
#include <QStringDecoder>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {
// The widest span a date can take here: 8.64e15 milliseconds either side of 1970.
constexpr double maxSeconds = 8.64e12;

// The token's payload object, or nothing when the token is malformed.
std::optional<nlohmann::json> jwtPayload(const QString& token) {
    // Empty parts are kept by the split, so "a..b" passes the count of three and is stopped by the
    // empty-payload test below.
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || parts[1].isEmpty()) {
        return std::nullopt;
    }
    // A decoder is used because it reports invalid UTF-8, where a plain conversion would quietly
    // put replacement characters in its place.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    const auto payload = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (payload.is_discarded() || !payload.is_object()) {
        return std::nullopt;
    }
    return payload;
}

} // namespace

std::optional<QDateTime> jwtExpiry(const QString& token) {
    const std::optional<nlohmann::json> found = jwtPayload(token);
    if (!found) {
        return std::nullopt;
    }
    const nlohmann::json& payload = *found;
    const auto exp = payload.find("exp");
    if (exp == payload.end() || !exp->is_number()) {
        return std::nullopt;
    }
    const double seconds = std::trunc(exp->get<double>());
    // The range is tested before any conversion, since casting a double too large for qint64 is
    // undefined. A value of 1000.9 has already been cut to 1000 here.
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxSeconds) {
        return std::nullopt;
    }
    if (exp->is_number_integer()) {
        return QDateTime::fromSecsSinceEpoch(exp->get<qint64>(), Qt::UTC);
    }
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC);
}

namespace {

// A key that is present with an empty text returns that empty text, not none; a number or null
// under the key gives none.
std::optional<QString> payloadText(const QString& token, const char* key) {
    const std::optional<nlohmann::json> payload = jwtPayload(token);
    if (!payload) {
        return std::nullopt;
    }
    const auto name = payload->find(key);
    if (name == payload->end() || !name->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(name->get<std::string>());
}

} // namespace

std::optional<QString> jwtUserName(const QString& token) {
    return payloadText(token, "username");
}

std::optional<QString> jwtRole(const QString& token) {
    return payloadText(token, "role");
}
