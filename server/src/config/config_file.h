#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel::server {

// One "name = value" line of a configuration file.
struct ConfigEntry {
    std::string name;
    std::string value;
    int line = 0;
};

// Reads a configuration file: one "name = value" per line, blank lines and lines starting with
// '#' ignored, spaces around name and value dropped, a value may be wrapped in double quotes.
// Returns nothing and fills `error` ("FILE:LINE: ...") when the file cannot be read or a line is
// not of that form.
std::optional<std::vector<ConfigEntry>> readConfigFile(const std::string& path, std::string& error);

} // namespace ostrel::server
