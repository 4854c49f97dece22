/*
 * Reads a settings file into a list of names, values and line numbers, keeping file order and
 * duplicates. It checks only the form of each line; what a name or value means is left to the
 * caller.
 */
#include "config/config_file.h"

#include <fstream>

namespace ostrel::server {
namespace {

// Dropping \r lets files with Windows line ends read the same.
std::string trimmedText(const std::string& text) {
    const char* space = " \t\r";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace

std::optional<std::vector<ConfigEntry>> readConfigFile(const std::string& path,
                                                       std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read the configuration file " + path;
        return std::nullopt;
    }
    std::vector<ConfigEntry> entries;
    std::string text;
    for (int line = 1; std::getline(file, text); ++line) {
        text = trimmedText(text);
        if (text.empty() || text.front() == '#')
            continue;
        std::size_t equals = text.find('=');
        // The first '=' divides the line, so a value may contain more of them; a line starting
        // with one has no name.
        if (equals == std::string::npos || equals == 0) {
            error = path + ":" + std::to_string(line) + ": expected NAME = VALUE";
            return std::nullopt;
        }
        std::string value = trimmedText(text.substr(equals + 1));
        // Quotes come off after trimming, so blanks inside them survive. The size test leaves a
        // lone quote as it is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        entries.push_back({trimmedText(text.substr(0, equals)), value, line});
    }
    return entries;
}

} // namespace ostrel::server
