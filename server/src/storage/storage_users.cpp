/*
 * Reads and changes user accounts. The reads share one column list and turn rows into User through
 * readUser; the password hash is read only by credentialsFor. The setters find an account by
 * username and report whether there was one.
 */
#include "storage/storage.h"

namespace ostrel::server {
namespace {

// The order is fixed by readUser, which reads by position. credentialsFor adds password_hash
// behind these five and reads it as column 5, so a column added here moves it.
constexpr const char* userColumns = "id, username, full_name, role, disabled";

// full_name may be NULL and then stays an empty optional. Any number but 0 in disabled counts as
// disabled.
User readUser(const Statement& row) {
    return User{row.integer(0), row.text(1), row.optionalText(2), row.text(3), row.integer(4) != 0};
}

} // namespace

// A disabled account is returned like any other, with its flag set, so turning it away is left to
// the caller. An empty result means the username does not exist.
std::optional<Storage::Credentials> Storage::credentialsFor(const std::string& username) {
    return read([&](Connection& db) -> std::optional<Credentials> {
        auto query = db.prepare(std::string("SELECT ") + userColumns +
                                ", password_hash FROM users WHERE username = ?");
        query.with(username);
        if (!query.next())
            return std::nullopt;
        return Credentials{readUser(query), query.text(5)};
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

// Only the four listed fields are stored: user.id and user.disabled are ignored, and the id the
// database gave is returned.
std::int64_t Storage::addUser(const User& user, const std::string& passwordHash) {
    return write([&](Connection& db) {
        db.prepare(
              "INSERT INTO users (username, full_name, role, password_hash) VALUES (?, ?, ?, ?)")
            .with(user.username, user.fullName, user.role, passwordHash)
            .run();
        return db.lastInsertId();
    });
}

std::vector<User> Storage::users() {
    return read([&](Connection& db) {
        auto query = db.prepare(std::string("SELECT ") + userColumns + " FROM users ORDER BY id");
        std::vector<User> found;
        while (query.next())
            found.push_back(readUser(query));
        return found;
    });
}

bool Storage::setPasswordHash(const std::string& username, const std::string& passwordHash) {
    return write([&](Connection& db) {
        db.prepare("UPDATE users SET password_hash = ? WHERE username = ?")
            .with(passwordHash, username)
            .run();
        // Asked on the same connection right after the UPDATE, as the count belongs to the last
        // statement. False means no account has this username.
        return db.changes() > 0;
    });
}

bool Storage::setDisabled(const std::string& username, bool disabled) {
    return write([&](Connection& db) {
        // Stored as 1 or 0, which readUser turns back into a bool. The row itself stays, so the
        // account can be enabled again.
        db.prepare("UPDATE users SET disabled = ? WHERE username = ?")
            .with(disabled ? 1 : 0, username)
            .run();
        return db.changes() > 0;
    });
}

// The role is stored as given; checking it with isKnownRole is the caller's part.
bool Storage::setRole(const std::string& username, const std::string& role) {
    return write([&](Connection& db) {
        db.prepare("UPDATE users SET role = ? WHERE username = ?").with(role, username).run();
        return db.changes() > 0;
    });
}

} // namespace ostrel::server
