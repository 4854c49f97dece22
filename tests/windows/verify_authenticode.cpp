// A command-line front to the app's Authenticode check, built with the cross compiler and run
// under wine by run_authenticode_test.sh: `verify_authenticode FILE PUBLISHER` prints what the
// check found and exits 0 only when the file is trusted.
#include "authenticode_check.h"

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fwprintf(stderr, L"usage: verify_authenticode FILE PUBLISHER\n");
        return 64;
    }
    const authenticode::Result result = authenticode::check(argv[1], argv[2]);
    const wchar_t* outcome = L"";
    switch (result.outcome) {
    case authenticode::Outcome::trusted:
        outcome = L"trusted";
        break;
    case authenticode::Outcome::noPublisher:
        outcome = L"no-publisher";
        break;
    case authenticode::Outcome::signatureInvalid:
        outcome = L"signature-invalid";
        break;
    case authenticode::Outcome::otherPublisher:
        outcome = L"other-publisher";
        break;
    }
    std::wprintf(L"%ls status=0x%08lX signer=%ls\n", outcome,
                 static_cast<unsigned long>(result.trustStatus), result.signer.c_str());
    return result.outcome == authenticode::Outcome::trusted ? 0 : 1;
}
