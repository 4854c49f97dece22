#pragma once

#include <stdexcept>
#include <string>

// A failure of the local database: SQLite's own message and its (extended) result code. what() is
// the text form that reaches the interface, for example as the sync engine's last error.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, int code);

    // SQLite's message without the code, e.g. "NOT NULL constraint failed: products.name".
    const std::string& message() const { return m_message; }
    int code() const { return m_code; }

private:
    std::string m_message;
    int m_code;
};
