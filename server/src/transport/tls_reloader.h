#pragma once

#include "transport/tls.h"

#include <chrono>
#include <string>

namespace ostrel::server {

// The listener's TLS context over a certificate file and a key file that may be replaced while
// the server runs (an ACME client renewing them). current() looks at the files at most once a
// second and makes a new context when either changed; connections already open keep the context
// they started with. A pair that cannot be loaded (say the certificate was written and the key
// not yet) leaves the previous context in use and is tried again at the next change.
class TlsReloader {
public:
    // Loads the files; throws when they cannot be used.
    TlsReloader(std::string certFile, std::string keyFile);

    // Only ever called from the accepting thread.
    SSL_CTX* current();

private:
    struct Stamp {
        unsigned long device = 0, inode = 0;
        long long size = 0, seconds = 0, nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const std::string& path);

    std::string certFile_;
    std::string keyFile_;
    Stamp certStamp_, keyStamp_;
    TlsContext context_;
    std::chrono::steady_clock::time_point nextLook_;
};

} // namespace ostrel::server
