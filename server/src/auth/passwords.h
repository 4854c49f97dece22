#pragma once

#include "auth/password_check_slots.h"

#include <string>

namespace ostrel::server {

// Argon2id hash in libsodium's self-describing text form (salt and cost included).
std::string hashPassword(const std::string& password);
// Waits its turn among other checks by `standing` (see PasswordCheckSlots).
bool verifyPassword(const std::string& hash, const std::string& password,
                    CheckStanding standing = CheckStanding::Stranger);

} // namespace ostrel::server
