// Windows: the installer must carry a valid Authenticode signature (checked by the operating
// system, the whole certificate chain including revocation) whose signing certificate names the
// publisher this build trusts. Compiled on Windows only.
#include "installer_verifier.h"

#ifdef Q_OS_WIN

#include <iterator>
#include <softpub.h>
#include <string>
#include <wincrypt.h>
#include <windows.h>
#include <wintrust.h>

#ifdef _MSC_VER
#pragma comment(lib, "wintrust")
#pragma comment(lib, "crypt32")
#endif

namespace {

class AuthenticodeVerifier final : public InstallerVerifier {
public:
    explicit AuthenticodeVerifier(const QByteArray& publisher)
        : m_publisher(QString::fromUtf8(publisher).trimmed()) {}

    bool verify(const QString& file) const override {
        if (m_publisher.isEmpty()) {
            return false; // a build without a trusted publisher trusts nothing
        }
        const std::wstring path = file.toStdWString();
        WINTRUST_FILE_INFO fileInfo{};
        fileInfo.cbStruct = sizeof fileInfo;
        fileInfo.pcwszFilePath = path.c_str();

        WINTRUST_DATA data{};
        data.cbStruct = sizeof data;
        data.dwUIChoice = WTD_UI_NONE;
        data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
        data.dwUnionChoice = WTD_CHOICE_FILE;
        data.pFile = &fileInfo;
        data.dwStateAction = WTD_STATEACTION_VERIFY;
        data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;

        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
        // The signer is read from the very state that was verified, not from the file again.
        const bool trusted = status == ERROR_SUCCESS && signerIsTrusted(data.hWVTStateData);

        data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
        return trusted;
    }

private:
    bool signerIsTrusted(HANDLE state) const {
        CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
        CRYPT_PROVIDER_SGNR* signer =
            provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT* leaf = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        if (!leaf || !leaf->pCert) {
            return false;
        }
        wchar_t name[512] = {};
        const DWORD length = CertGetNameStringW(leaf->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0,
                                                nullptr, name, DWORD(std::size(name)));
        if (length <= 1) {
            return false;
        }
        return QString::fromWCharArray(name, int(length) - 1) == m_publisher;
    }

    QString m_publisher;
};

} // namespace

const InstallerVerifier& InstallerVerifier::forPlatform(const QByteArray& trustedPublisher) {
    static const AuthenticodeVerifier verifier(trustedPublisher);
    return verifier;
}

#endif
