#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The expiry time in a JSON Web Token's payload ("exp", seconds since 1970 UTC, any fraction cut).
// None when the token is malformed: not three dot-separated parts, a payload that is not base64url
// (padding optional) of UTF-8 JSON, not an object, "exp" missing, not a number, or out of range.
// The signature is not checked: the server remains the judge.
std::optional<QDateTime> jwtExpiry(const QString& token);

// The "username" text in the token's payload (the server names the signed-in user there); none
// when the token is malformed or has no such text. Unchecked like the expiry: for showing only.
std::optional<QString> jwtUserName(const QString& token);

// The "role" text in the token's payload ("administrator", "cashier", "viewer"); none when the
// token is malformed or has no such text. Unchecked: the server judges every request by the
// account as stored; the till uses it only to let a signed-in administrator act offline.
std::optional<QString> jwtRole(const QString& token);
