#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ostrel::server {

using SecretKey = std::array<std::uint8_t, 32>;

// Reads a 32-byte secret from `path`, or creates it with random bytes (mode 0600) on first run.
SecretKey loadOrCreateKey(const std::string& path);

} // namespace ostrel::server
