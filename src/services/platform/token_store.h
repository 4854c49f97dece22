#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

// The token store cannot be used (no secret service, locked keyring, access refused).
class TokenStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operating system's protected credential storage of the current user: one text per name,
// encrypted for that user. Every operation may throw TokenStoreError.
class TokenStore {
public:
    virtual ~TokenStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    virtual QCoro::Task<void> write(QString name, QString value) = 0;
    // Removing a name that is not stored is no failure.
    virtual QCoro::Task<void> remove(QString name) = 0;
};
