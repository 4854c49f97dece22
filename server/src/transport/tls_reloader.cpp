/*
 * Keeps a TLS context in step with its certificate files by comparing their stat data at most once
 * a second. A changed stamp leads to a new context, which replaces the old one only once it has
 * loaded.
 */
#include "transport/tls_reloader.h"

#include <cstdio>
#include <exception>
#include <sys/stat.h>

namespace ostrel::server {

// The stamps are taken before the files are loaded, so a replacement made during the load is
// noticed at the next look.
TlsReloader::TlsReloader(std::string certFile, std::string keyFile)
    : certFile_(std::move(certFile)), keyFile_(std::move(keyFile)), certStamp_(stampOf(certFile_)),
      keyStamp_(stampOf(keyFile_)), context_(makeServerTlsContext(certFile_, keyFile_)),
      nextLook_(std::chrono::steady_clock::now() + std::chrono::seconds(1)) {}

// stat follows links, so a renewal that swaps a link to new files counts as a change too.
TlsReloader::Stamp TlsReloader::stampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return {static_cast<unsigned long>(info.st_dev), static_cast<unsigned long>(info.st_ino),
            static_cast<long long>(info.st_size), static_cast<long long>(info.st_mtim.tv_sec),
            static_cast<long long>(info.st_mtim.tv_nsec)};
}

SSL_CTX* TlsReloader::current() {
    auto now = std::chrono::steady_clock::now();
    if (now < nextLook_)
        return context_.get();
    nextLook_ = now + std::chrono::seconds(1);
    Stamp cert = stampOf(certFile_);
    Stamp key = stampOf(keyFile_);
    if (cert == certStamp_ && key == keyStamp_)
        return context_.get();
    // Stored before the attempt, so a pair that fails to load is not tried again every second.
    certStamp_ = cert;
    keyStamp_ = key;
    try {
        context_ = makeServerTlsContext(certFile_, keyFile_);
        std::fprintf(stderr, "certificate reloaded from %s\n", certFile_.c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s; still using the previous certificate\n", failure.what());
    }
    return context_.get();
}

} // namespace ostrel::server
