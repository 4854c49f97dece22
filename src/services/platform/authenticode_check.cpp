/*
 * Decides whether a file is validly signed by one given publisher, by running WinVerifyTrust and
 * then comparing names. check() opens a verification state, signerName() reads the certificate out
 * of that state, and a second WinVerifyTrust call releases it, so the order of these three steps
 * is fixed. An empty publisher ends the check before the file is looked at.
 */
#include "authenticode_check.h"

#include <iterator>

// windows.h first: softpub.h, wincrypt.h and wintrust.h rely on its types (kept out of sorting).
// clang-format off
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>
// clang-format on

#ifdef _MSC_VER
#pragma comment(lib, "wintrust")
#pragma comment(lib, "crypt32")
#endif

namespace authenticode {

namespace {

// The signer's simple display name, read from the very state that was verified (not from the file
// again, which could have changed in between).
std::wstring signerName(HANDLE state) {
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
    CRYPT_PROVIDER_SGNR* signer =
        provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* leaf = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    if (!leaf || !leaf->pCert) {
        return {};
    }
    // The returned length counts the closing null, so 1 means an empty name: "Shop" gives 5, and 4
    // characters are kept.
    wchar_t name[512] = {};
    const DWORD length = CertGetNameStringW(leaf->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr,
                                            name, DWORD(std::size(name)));
    return length > 1 ? std::wstring(name, length - 1) : std::wstring();
}

std::wstring trimmed(const std::wstring& text) {
    const auto first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

} // namespace

Result check(const std::wstring& file, const std::wstring& trustedPublisher) {
    const std::wstring publisher = trimmed(trustedPublisher);
    if (publisher.empty()) {
        return {Outcome::noPublisher, 0, {}};
    }
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = file.c_str();

    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    // The whole chain is checked for revocation except the root, which is trusted by being in the
    // system's store.
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    Result result{Outcome::signatureInvalid, status, {}};
    if (status == ERROR_SUCCESS) {
        result.signer = signerName(data.hWVTStateData);
        // The match is exact, case included. Only the configured publisher was trimmed, the
        // certificate's name is compared as it stands.
        result.outcome = !result.signer.empty() && result.signer == publisher
                             ? Outcome::trusted
                             : Outcome::otherPublisher;
    }
    // Frees what the verify call allocated, after a refusal too. The signer's name must be copied
    // out before this, since the provider data goes with the state.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return result;
}

} // namespace authenticode
