#pragma once

#include <string>
#include <vector>

namespace ostrel::server {

// Makes a new self-signed certificate (ECDSA P-256, SHA-256, valid ten years) naming `names`
// (host names or IP addresses) and writes it and its private key as PEM files. Throws when
// OpenSSL or the files fail.
void makeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile,
                               const std::vector<std::string>& names);

// The SHA-256 fingerprint of the first certificate in a PEM file, over its DER form, as
// upper-case hex pairs joined by ':'. Throws when the file holds no certificate.
std::string certificateFingerprint(const std::string& certFile);

} // namespace ostrel::server
