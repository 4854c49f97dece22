// ostrel-server user add|list|passwd|disable|enable|role

#include "app/commands.h"
#include "app/data_folder.h"
#include "app/password_input.h"
#include "auth/passwords.h"

#include <cstdio>

namespace ostrel::server {
namespace {

// Returns the role unchanged, so a check can sit inside an assignment.
std::string requireRole(const std::string& role) {
    if (!isKnownRole(role))
        throw UsageError("unknown role " + role + " (administrator, cashier or viewer)");
    return role;
}

// For storage results that tell whether the account was there. It throws a runtime_error rather
// than a UsageError, as the command itself was well formed.
void requireFound(bool found, const std::string& username) {
    if (!found)
        throw std::runtime_error("no account named " + username);
}

void listUsers(Storage& storage) {
    std::printf("%-6s %-20s %-14s %-9s %s\n", "ID", "USER", "ROLE", "STATE", "NAME");
    for (const User& user : storage.users())
        std::printf("%-6lld %-20s %-14s %-9s %s\n", static_cast<long long>(user.id),
                    user.username.c_str(), user.role.c_str(), user.disabled ? "disabled" : "active",
                    user.fullName.value_or("").c_str());
}

} // namespace

int runUserCommand(const std::vector<std::string>& words, const CommandLine& line) {
    if (words.empty())
        throw UsageError("user needs add, list, passwd, disable, enable or role");
    const std::string& action = words[0];
    // The count includes the action: "list" stands alone, "role" takes a user name and a role, and
    // the others take a user name. An unknown action is also held to two words, so with one name
    // it passes here and reaches the throw at the end.
    std::size_t expected = action == "list" ? 1 : action == "role" ? 3 : 2;
    if (words.size() != expected)
        throw UsageError("wrong arguments for user " + action);
    if (action == "add" && !line.commandOption("--role"))
        throw UsageError("user add needs --role administrator|cashier|viewer");

    if (action == "list") {
        auto storage = openDataFolder(line.options);
        listUsers(*storage);
        return 0;
    }
    const std::string& username = words[1];
    if (action == "add") {
        User user;
        user.username = username;
        // The option is known to be present, since the check above refused "add" without it.
        user.role = requireRole(*line.commandOption("--role"));
        user.fullName = line.commandOption("--full-name");
        // Checked before openDataFolder, which would create a missing folder and database even for
        // a refused name.
        if (username.empty() || username.find_first_of(" \t\r\n") != std::string::npos)
            throw UsageError("a user name cannot be empty or hold spaces");
        auto storage = openDataFolder(line.options);
        // Looked up before the prompt, so nobody types a password for a name that is taken.
        if (storage->credentialsFor(username))
            throw std::runtime_error("there is already an account named " + username);
        std::string hash = hashPassword(readNewPassword());
        std::int64_t id = storage->addUser(user, hash);
        std::printf("added %s (%s), id %lld\n", username.c_str(), user.role.c_str(),
                    static_cast<long long>(id));
        return 0;
    }
    if (action == "passwd") {
        auto storage = openDataFolder(line.options);
        // The first lookup spares the typing when the account does not exist. The result of the
        // write is checked as well, in case the account is gone by then.
        requireFound(storage->credentialsFor(username).has_value(), username);
        requireFound(storage->setPasswordHash(username, hashPassword(readNewPassword())), username);
        std::printf("password of %s changed\n", username.c_str());
        return 0;
    }
    if (action == "disable" || action == "enable") {
        auto storage = openDataFolder(line.options);
        requireFound(storage->setDisabled(username, action == "disable"), username);
        // The action with a "d" added makes the message: "disable" gives "disabled".
        std::printf("%s %sd\n", username.c_str(), action.c_str());
        return 0;
    }
    if (action == "role") {
        // The role is checked before the database is opened or changed.
        std::string role = requireRole(words[2]);
        auto storage = openDataFolder(line.options);
        requireFound(storage->setRole(username, role), username);
        std::printf("%s is now %s\n", username.c_str(), role.c_str());
        return 0;
    }
    throw UsageError("unknown user command " + action);
}

} // namespace ostrel::server
