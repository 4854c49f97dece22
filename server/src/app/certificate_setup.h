#pragma once

#include "config/options.h"

#include <string>

namespace ostrel::server {

struct CertificateFiles {
    std::string certFile;
    std::string keyFile;
};

// The certificate the server presents: the configured files, or with --self-signed the pair in
// the data folder's tls/ folder, made now (for the public URL's host, the listening address, this
// machine's name and localhost) when it is not there yet.
CertificateFiles certificateFiles(const Options& options);

} // namespace ostrel::server
