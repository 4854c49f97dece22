/*
 * Builds a random UUID by filling 16 bytes from libsodium, fixing the version and variant bits,
 * and printing them as hex.
 */
#include "common/ids.h"

#include <cstdint>
#include <cstdio>
#include <sodium.h>

namespace ostrel::server {

std::string newUuid() {
    std::uint8_t b[16];
    randombytes_buf(b, sizeof b);
    b[6] = (b[6] & 0x0f) | 0x40; // version 4
    b[8] = (b[8] & 0x3f) | 0x80; // RFC 4122 variant
    // 32 hex digits, 4 dashes and the closing null.
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

} // namespace ostrel::server
