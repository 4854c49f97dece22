/*
 * Builds a self-signed certificate with OpenSSL, and reads a certificate file back to compute its
 * fingerprint. makeSelfSignedCertificate() creates the key, fills in the certificate's fields and
 * extensions, signs it last and then writes both PEM files. Owned pointers free the OpenSSL
 * objects and close the files when a step throws. certificateFingerprint() works from the file
 * alone and needs nothing from the first function.
 */
#include "transport/self_signed.h"

#include <arpa/inet.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace ostrel::server {
namespace {

// One overload for each owned type, so a single deleter serves them all. unique_ptr skips it for
// null, so fclose never gets a file that failed to open.
struct Freer {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(GENERAL_NAMES* names) const { GENERAL_NAMES_free(names); }
    void operator()(std::FILE* file) const { std::fclose(file); }
};
template <class T> using Owned = std::unique_ptr<T, Freer>;

void require(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("cannot make the self-signed certificate: ") + what);
}

// An IP address when the name reads as one, a DNS name otherwise.
GENERAL_NAME* subjectName(const std::string& name) {
    unsigned char address[16];
    int length = 0;
    if (inet_pton(AF_INET, name.c_str(), address) == 1)
        length = 4;
    else if (inet_pton(AF_INET6, name.c_str(), address) == 1)
        length = 16;
    GENERAL_NAME* entry = GENERAL_NAME_new();
    require(entry, "name");
    ASN1_OCTET_STRING* value = ASN1_OCTET_STRING_new();
    if (length > 0) {
        ASN1_OCTET_STRING_set(value, address, length);
        // set0 hands `value` over to the entry, so it must not be freed here.
        GENERAL_NAME_set0_value(entry, GEN_IPADD, value);
    } else {
        ASN1_STRING_set(value, name.data(), static_cast<int>(name.size()));
        GENERAL_NAME_set0_value(entry, GEN_DNS, value);
    }
    return entry;
}

// `write` follows the PEM_write functions, which return 1 on success. Opening with "w" empties a
// file that already exists.
void writePem(const std::string& path, const std::function<int(std::FILE*)>& write) {
    Owned<std::FILE> file(std::fopen(path.c_str(), "w"));
    if (!file || write(file.get()) != 1)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

void makeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile,
                               const std::vector<std::string>& names) {
    require(!names.empty(), "no host name");
    Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key");
    Owned<X509> certificate(X509_new());
    require(certificate != nullptr, "certificate");
    X509* x509 = certificate.get();
    // X.509 counts versions from zero: 2 means version 3, the one that allows the extensions added
    // below.
    X509_set_version(x509, 2);

    unsigned char serial[16];
    require(RAND_bytes(serial, sizeof serial) == 1, "serial");
    serial[0] &= 0x7f; // a positive number
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    // The number is copied into the certificate's own serial field, so only the temporary BIGNUM
    // is freed.
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(x509));
    BN_free(number);

    // Starting an hour in the past lets clients whose clocks run a little behind accept the
    // certificate at once.
    X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
    // 3650 days, or 315,360,000 seconds; leap days are not counted, so it ends two or three days
    // short of ten calendar years.
    X509_gmtime_adj(X509_getm_notAfter(x509), 10L * 365 * 24 * 3600);
    X509_NAME* subject = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Ostrel Retail shop server"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(names.front().c_str()), -1,
                               -1, 0);
    // Issuer and subject are the same name, which is what makes the certificate self-issued.
    X509_set_issuer_name(x509, subject);
    X509_set_pubkey(x509, key.get());

    // The list owns the entries pushed into it and frees them with itself.
    Owned<GENERAL_NAMES> alternatives(GENERAL_NAMES_new());
    for (const std::string& name : names)
        sk_GENERAL_NAME_push(alternatives.get(), subjectName(name));
    // The names are encoded into the certificate, so the list stays owned here.
    require(X509_add1_ext_i2d(x509, NID_subject_alt_name, alternatives.get(), 0, 0) == 1, "names");
    // A server certificate, not an authority: a client pins it as it is.
    X509V3_CTX context;
    X509V3_set_ctx(&context, x509, x509, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:FALSE"},
                              std::pair{NID_key_usage, "critical,digitalSignature"},
                              std::pair{NID_ext_key_usage, "serverAuth"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        require(extension != nullptr, "extension");
        // X509_add_ext stores a copy, hence the free on the next line.
        X509_add_ext(x509, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // The signature covers every field and extension, so nothing may change after it. X509_sign
    // returns the signature's size, not 1, on success.
    require(X509_sign(x509, key.get(), EVP_sha256()) > 0, "signature");

    // No cipher is given, so the key is written without a passphrase and loading it asks for none.
    writePem(keyFile, [&](std::FILE* file) {
        return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    writePem(certFile, [&](std::FILE* file) { return PEM_write_X509(file, x509); });
}

std::string certificateFingerprint(const std::string& certFile) {
    Owned<std::FILE> file(std::fopen(certFile.c_str(), "r"));
    if (!file)
        throw std::runtime_error("cannot read " + certFile);
    Owned<X509> certificate(PEM_read_X509(file.get(), nullptr, nullptr, nullptr));
    if (!certificate)
        throw std::runtime_error("no certificate in " + certFile);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(certificate.get(), EVP_sha256(), digest, &length);
    std::string text;
    // Room for the colon, two hex digits and the terminating null.
    char pair[4];
    for (unsigned int i = 0; i < length; ++i) {
        // Only the first pair goes without a colon: bytes 0A and FF give "0A:FF". A SHA-256 digest
        // of 32 bytes makes 95 characters.
        std::snprintf(pair, sizeof pair, i ? ":%02X" : "%02X", digest[i]);
        text += pair;
    }
    return text;
}

} // namespace ostrel::server
