#pragma once

#include "token_store.h"

#include <chrono>

// TokenStore over QtKeychain: Windows Credential Manager on Windows, the Secret Service (libsecret)
// elsewhere. There is no plain-file fallback: when no secret service answers, operations fail.
class KeychainTokenStore final : public TokenStore {
public:
    explicit KeychainTokenStore(QString service = QStringLiteral("Ostrel Retail"),
                                std::chrono::milliseconds watchdog = std::chrono::seconds(10));

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<void> write(QString name, QString value) override;
    QCoro::Task<void> remove(QString name) override;

private:
    QString m_service;
    std::chrono::milliseconds m_watchdog;
};
