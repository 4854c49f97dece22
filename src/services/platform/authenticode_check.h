#pragma once

// The Windows installer check, free of Qt so that the app and a small test program built with the
// cross compiler share it: the file must carry a valid Authenticode signature (the operating system
// checks the whole chain, revocation included) and its signing certificate's simple display name
// must equal the publisher this build trusts. Compiled on Windows only.
#include <string>

namespace authenticode {

enum class Outcome {
    trusted,          // valid signature by the trusted publisher
    noPublisher,      // this build trusts nobody
    signatureInvalid, // WinVerifyTrust refused the file (unsigned, altered, not a program...)
    otherPublisher,   // valid signature, but by someone else
};

struct Result {
    Outcome outcome;
    long trustStatus;    // what WinVerifyTrust answered (0 when it accepted the file)
    std::wstring signer; // the signer's name when the signature was valid
};

Result check(const std::wstring& file, const std::wstring& trustedPublisher);

} // namespace authenticode
