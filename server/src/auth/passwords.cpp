#include "auth/passwords.h"

#include <sodium.h>
#include <stdexcept>

namespace ostrel::server {

std::string hashPassword(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return hash;
}

// Each check takes 64 MiB for a moment: a few at a time keep a burst of sign-ins from exhausting
// memory; the rest wait their turn.
bool verifyPassword(const std::string& hash, const std::string& password, CheckStanding standing) {
    static PasswordCheckSlots slots(2);
    PasswordCheckSlots::Slot slot(slots, standing);
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

} // namespace ostrel::server
