#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::server {

// A signed-in account as the request handlers see it.
struct User {
    std::int64_t id = 0;
    std::string username;
    std::optional<std::string> fullName;
    std::string role;      // "administrator", "cashier" or "viewer"
    bool disabled = false; // may not sign in; its tokens are refused
};

inline bool isKnownRole(const std::string& role) {
    return role == "administrator" || role == "cashier" || role == "viewer";
}

// What each role may do with business documents. Sales, stock and products are open to every
// signed-in account.
inline bool canUseDocuments(const User& user) {
    return user.role != "viewer";
}
inline bool canChangeDocumentStatus(const User& user) {
    return user.role == "administrator";
}
// Creating a document in a later status than "issued" amounts to a status change.
inline bool canCreateDocumentAs(const User& user, const std::string& status) {
    return status == "draft" || status == "issued" || canChangeDocumentStatus(user);
}

} // namespace ostrel::server
