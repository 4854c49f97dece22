/*
 * Gets a secret key from disk, making one when the file does not exist yet. loadOrCreateKey tries
 * readKey first and draws random bytes only after that reports a missing file. Creation is
 * exclusive, so a caller that loses the race drops its own bytes and reads the winner's.
 */
#include "auth/keys.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::server {
namespace {

[[noreturn]] void failWith(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

bool readKey(const std::string& path, SecretKey& key) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file returns false, which loadOrCreateKey takes as leave to create one;
        // other failures throw.
        if (errno == ENOENT)
            return false;
        failWith("cannot open key file", path);
    }
    ssize_t got = ::read(fd, key.data(), key.size());
    ::close(fd);
    if (got != static_cast<ssize_t>(key.size()))
        throw std::runtime_error("key file " + path + " is damaged (expected 32 bytes)");
    return true;
}

} // namespace

SecretKey loadOrCreateKey(const std::string& path) {
    SecretKey key{};
    if (readKey(path, key))
        return key;

    randombytes_buf(key.data(), key.size());
    // O_EXCL: if another process created it meanwhile, use theirs.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST && readKey(path, key))
            return key;
        failWith("cannot create key file", path);
    }
    bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    // fsync stands first in the expression so that it runs even after a short write.
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    if (!written)
        failWith("cannot write key file", path);
    return key;
}

} // namespace ostrel::server
