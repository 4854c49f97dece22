#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The expiry time in a JSON Web Token's payload ("exp", seconds since 1970 UTC, any fraction cut).
// None when the token is malformed: not three dot-separated parts, a payload that is not base64url
// (padding optional) of UTF-8 JSON, not an object, "exp" missing, not a number, or out of range.
// The signature is not checked: the server remains the judge.
std::optional<QDateTime> jwtExpiry(const QString& token);
