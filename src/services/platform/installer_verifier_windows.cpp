// Windows: the Authenticode check (authenticode_check.cpp) behind the platform's verifier
// interface. Compiled on Windows only.
#include "authenticode_check.h"
#include "installer_verifier.h"

namespace {

class AuthenticodeVerifier final : public InstallerVerifier {
public:
    explicit AuthenticodeVerifier(const QByteArray& publisher)
        : m_publisher(QString::fromUtf8(publisher).toStdWString()) {}

    bool verify(const QString& file) const override {
        return authenticode::check(file.toStdWString(), m_publisher).outcome ==
               authenticode::Outcome::trusted;
    }

private:
    std::wstring m_publisher;
};

} // namespace

const InstallerVerifier& InstallerVerifier::forPlatform(const QByteArray& trustedPublisher) {
    static const AuthenticodeVerifier verifier(trustedPublisher);
    return verifier;
}
