#pragma once

#include <string>

namespace ostrel::server {

// Argon2id hash in libsodium's self-describing text form (salt and cost included).
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& hash, const std::string& password);

} // namespace ostrel::server
