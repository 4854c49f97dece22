#include "storage/storage.h"

namespace ostrel::server {
namespace {

constexpr const char* userColumns = "id, username, full_name, role";

User readUser(const Statement& row) {
    return User{row.integer(0), row.text(1), row.optionalText(2), row.text(3)};
}

} // namespace

std::optional<Storage::Credentials> Storage::credentialsFor(const std::string& username) {
    return read([&](Connection& db) -> std::optional<Credentials> {
        auto query = db.prepare(std::string("SELECT ") + userColumns +
                                ", password_hash FROM users WHERE username = ?");
        query.with(username);
        if (!query.next())
            return std::nullopt;
        return Credentials{readUser(query), query.text(4)};
    });
}

std::optional<User> Storage::userById(std::int64_t id) {
    return read([&](Connection& db) -> std::optional<User> {
        auto query = db.prepare(std::string("SELECT ") + userColumns + " FROM users WHERE id = ?");
        query.with(id);
        if (!query.next())
            return std::nullopt;
        return readUser(query);
    });
}

std::int64_t Storage::addUser(const User& user, const std::string& passwordHash) {
    return write([&](Connection& db) {
        db.prepare(
              "INSERT INTO users (username, full_name, role, password_hash) VALUES (?, ?, ?, ?)")
            .with(user.username, user.fullName, user.role, passwordHash)
            .run();
        return db.lastInsertId();
    });
}

} // namespace ostrel::server
