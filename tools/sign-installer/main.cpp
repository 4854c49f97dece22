// ostrel-sign: makes publisher keys and signed installers.
//   ostrel-sign keygen DIR              writes DIR/publisher.key (secret, mode 0600) and
//                                       DIR/publisher.pub (hex public key, for the app's build)
//   ostrel-sign sign KEYFILE IN OUT     writes OUT = IN + Ed25519 signature of IN + marker
#include "services/platform/installer_signature.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sodium.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Reads the whole file unchanged into memory. A file that cannot be opened throws, while an empty
// one gives an empty vector.
std::vector<unsigned char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // One check covers both a failed open and a failed write, since either leaves the stream in a
    // failed state.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

int keygen(const std::string& dir) {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    const std::string secretPath = dir + "/publisher.key";
    writeAll(secretPath, std::vector<unsigned char>(sk, sk + sizeof sk));
    chmod(secretPath.c_str(), 0600);
    sodium_memzero(sk, sizeof sk);
    // Two digits per byte and a closing zero: 65 characters for a 32-byte key.
    char hex[crypto_sign_PUBLICKEYBYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
    std::ofstream(dir + "/publisher.pub") << hex << "\n";
    std::cout << hex << "\n";
    return 0;
}

int sign(const std::string& keyPath, const std::string& in, const std::string& out) {
    std::vector<unsigned char> secret = readAll(keyPath);
    // The signing call takes the key as a bare pointer, so a shorter file would make it read past
    // the end.
    if (secret.size() != crypto_sign_SECRETKEYBYTES) {
        throw std::runtime_error(keyPath + " is not a publisher key");
    }
    std::vector<unsigned char> bytes = readAll(in);
    unsigned char signature[crypto_sign_BYTES];
    // Signs the input alone, before anything is appended. The length output is null because the
    // signature size is fixed.
    crypto_sign_detached(signature, nullptr, bytes.data(), bytes.size(), secret.data());
    // The key is not needed after signing. Unlike a plain memset, this wipe is not optimised away.
    sodium_memzero(secret.data(), secret.size());
    // The order is the file format: for a 1000-byte input the 64-byte signature fills offsets 1000
    // to 1063 and the marker starts at 1064.
    bytes.insert(bytes.end(), signature, signature + sizeof signature);
    bytes.insert(bytes.end(), installersig::marker,
                 installersig::marker + installersig::markerSize);
    writeAll(out, bytes);
    // A newly written file has no execute permission, which an installer needs to be started.
    chmod(out.c_str(), 0755);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Only a negative result is a failure; 1 means the library was already initialised.
    if (sodium_init() < 0) {
        std::cerr << "ostrel-sign: libsodium did not start\n";
        return 1;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Failures thrown by either command end with exit code 1; an unknown command or a wrong number
    // of arguments falls through to the usage text and code 2.
    try {
        if (args.size() == 2 && args[0] == "keygen") {
            return keygen(args[1]);
        }
        if (args.size() == 4 && args[0] == "sign") {
            return sign(args[1], args[2], args[3]);
        }
    } catch (const std::exception& error) {
        std::cerr << "ostrel-sign: " << error.what() << "\n";
        return 1;
    }
    std::cerr << "usage: ostrel-sign keygen DIR | ostrel-sign sign KEYFILE IN OUT\n";
    return 2;
}
