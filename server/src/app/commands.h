#pragma once

#include "config/options.h"

#include <stdexcept>

namespace ostrel::server {

// A command line that names no known command or lacks its arguments (exit code 2).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs an administration command (user, products, backup, restore, fingerprint) on the data
// folder of the settings. Returns the exit code; throws UsageError for a wrong command line and
// other exceptions when the command fails.
int runCommand(const CommandLine& line);

// One command each; `words` are the ones after the command's name.
int runUserCommand(const std::vector<std::string>& words, const CommandLine& line);
int runProductsCommand(const std::vector<std::string>& words, const CommandLine& line);
int runBackupCommand(const std::vector<std::string>& words, const CommandLine& line);
int runRestoreCommand(const std::vector<std::string>& words, const CommandLine& line);

} // namespace ostrel::server
