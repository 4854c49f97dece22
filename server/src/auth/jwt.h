#pragma once

#include "auth/keys.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ostrel::server {

// HS256 JSON Web Tokens and the URL-safe base64 they are made of.
std::string base64UrlEncode(const std::string& bytes);
std::optional<std::string> base64UrlDecode(const std::string& text);
std::string hmacSha256(const SecretKey& key, const std::string& message);

std::string signJwt(const SecretKey& key, const nlohmann::ordered_json& payload);
// Clocks of the machines involved may differ by this much.
constexpr std::int64_t allowedClockSkewSeconds = 60;

// The payload of a token whose signature is right, whose "exp" lies after `now`, whose "iat"
// (required) and "nbf" (optional) do not lie in the future, and whose lifetime ("exp" - "iat",
// and what is left of it) is at most `maxLifetime` seconds.
std::optional<nlohmann::json> verifyJwt(const SecretKey& key, const std::string& token,
                                        std::int64_t now, std::int64_t maxLifetime);

} // namespace ostrel::server
