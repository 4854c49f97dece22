/*
 * Makes and checks signed tokens of the form header.payload.signature, each part in URL-safe
 * base64 without padding. signJwt computes the MAC over the encoded text of the first two parts,
 * and verifyJwt recomputes it over the same characters before it parses any JSON. Every refusal in
 * verifyJwt gives the same empty result, with no reason.
 */
#include "auth/jwt.h"

#include <sodium.h>

namespace ostrel::server {

std::string base64UrlEncode(const std::string& bytes) {
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The length sodium gives includes a closing NUL, which the resize below cuts off: 32 bytes
    // need 44 here and leave 43 characters.
    std::string text(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), variant);
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

std::optional<std::string> base64UrlDecode(const std::string& text) {
    std::string bytes(text.size(), '\0');
    std::size_t length = 0;
    // With no end pointer passed, sodium fails unless the whole text is valid, and with no ignore
    // list it refuses spaces and line breaks.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

std::string hmacSha256(const SecretKey& key, const std::string& message) {
    std::string mac(crypto_auth_hmacsha256_BYTES, '\0');
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size());
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(mac.data()));
    return mac;
}

std::string signJwt(const SecretKey& key, const nlohmann::ordered_json& payload) {
    static const std::string header = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    std::string signingInput = header + "." + base64UrlEncode(payload.dump());
    return signingInput + "." + base64UrlEncode(hmacSha256(key, signingInput));
}

std::optional<nlohmann::json> verifyJwt(const SecretKey& key, const std::string& token,
                                        std::int64_t now, std::int64_t maxLifetime) {
    auto firstDot = token.find('.');
    auto lastDot = token.rfind('.');
    // Exactly two dots are allowed: "a.b" fails because both searches find the same dot, "a.b.c.d"
    // because another lies between.
    if (firstDot == std::string::npos || firstDot == lastDot ||
        token.find('.', firstDot + 1) != lastDot)
        return std::nullopt;

    auto signature = base64UrlDecode(token.substr(lastDot + 1));
    std::string expected = hmacSha256(key, token.substr(0, lastDot));
    // The sizes must match first, as sodium_memcmp reads expected.size() bytes from both. It
    // compares in constant time, so timing does not show where they differ.
    if (!signature || signature->size() != expected.size() ||
        sodium_memcmp(signature->data(), expected.data(), expected.size()) != 0)
        return std::nullopt;

    auto header = base64UrlDecode(token.substr(0, firstDot));
    auto payload = base64UrlDecode(token.substr(firstDot + 1, lastDot - firstDot - 1));
    if (!header || !payload)
        return std::nullopt;
    // With exceptions off, bad JSON gives a discarded value, which the is_object test refuses.
    auto headerJson = nlohmann::json::parse(*header, nullptr, false);
    auto payloadJson = nlohmann::json::parse(*payload, nullptr, false);
    // Only HS256: a token that names another algorithm is refused even with a matching MAC.
    if (!headerJson.is_object() || !payloadJson.is_object())
        return std::nullopt;
    auto alg = headerJson.find("alg");
    if (alg == headerJson.end() || *alg != "HS256")
        return std::nullopt;
    auto time = [&](const char* name) -> std::optional<double> {
        auto it = payloadJson.find(name);
        if (it == payloadJson.end() || !it->is_number())
            return std::nullopt;
        return it->get<double>();
    };
    auto exp = time("exp");
    auto iat = time("iat");
    // No clock skew is granted here: a token whose exp equals now has expired.
    if (!exp || !iat || *exp <= double(now))
        return std::nullopt;
    // With now 1000 and maxLifetime 600, an iat of 1060 passes and 1061 does not, and exp may be
    // at most 1660.
    double latestStart = double(now + allowedClockSkewSeconds);
    if (*iat > latestStart || *exp - *iat > double(maxLifetime) ||
        *exp - double(now) > double(maxLifetime + allowedClockSkewSeconds))
        return std::nullopt;
    // Presence is tested apart from the value, so an nbf that is not a number is refused instead
    // of passing as absent.
    if (payloadJson.contains("nbf") && (!time("nbf") || *time("nbf") > latestStart))
        return std::nullopt;
    return payloadJson;
}

} // namespace ostrel::server
