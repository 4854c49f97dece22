/*
 * Turns the server's command-line arguments into Options. parseOptions starts from defaults, reads
 * the arguments as name and value pairs, and checks required settings once all are read, so their
 * order is free. It stops at the first problem, returning no options and an error text.
 */
#include "options.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace ostrel::server {
namespace {

// An empty HOME counts as unset; the path then starts at the current directory.
std::string defaultDataDir() {
    const char* home = std::getenv("HOME");
    std::string base = home && *home ? home : ".";
    return base + "/.local/share/ostrel-dev/server";
}

// Accepts min and max themselves. On failure out keeps its earlier value.
bool parseInt(const std::string& text, int min, int max, int& out) {
    try {
        std::size_t used = 0;
        long value = std::stol(text, &used);
        // stol stops at the first non-digit, so "80x" uses 2 of 3 characters and is refused.
        // Comparing as long keeps large values from being narrowed before the range check.
        if (used != text.size() || value < min || value > max)
            return false;
        out = static_cast<int>(value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::string usageText() {
    return "usage: ostrel-server [--listen HOST] [--port N] [--data DIR] [--seed DIR]\n"
           "                    --cert FILE --key FILE [--page-size N] [--generate-products N]\n"
           "                    [--threads N]\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    options.dataDir = defaultDataDir();
    options.seedDir = OSTREL_SERVER_DEFAULT_SEED_DIR;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (i + 1 >= args.size()) {
            error = "missing value for " + name;
            return std::nullopt;
        }
        // The next argument is the value whatever it looks like: "--port --data" reports a bad
        // value for --port. A repeated option overwrites the earlier one.
        const std::string& value = args[++i];
        bool ok = true;
        if (name == "--listen")
            options.listenHost = value;
        else if (name == "--port")
            ok = parseInt(value, 0, 65535, options.port);
        else if (name == "--data")
            options.dataDir = value;
        else if (name == "--seed")
            options.seedDir = value;
        else if (name == "--cert")
            options.certFile = value;
        else if (name == "--key")
            options.keyFile = value;
        else if (name == "--page-size")
            ok = parseInt(value, 1, 100000, options.pageSize);
        else if (name == "--generate-products")
            ok = parseInt(value, 0, 10000000, options.generateProducts);
        else if (name == "--threads")
            ok = parseInt(value, 2, 512, options.threads);
        else {
            error = "unknown option " + name;
            return std::nullopt;
        }
        // Only the numeric options can clear ok; the others take their text as given.
        if (!ok) {
            error = "bad value for " + name + ": " + value;
            return std::nullopt;
        }
    }
    if (options.certFile.empty() || options.keyFile.empty()) {
        error = "--cert and --key are required";
        return std::nullopt;
    }
    // The default is never empty, so this catches an explicitly empty value.
    if (options.dataDir.empty()) {
        error = "--data must not be empty";
        return std::nullopt;
    }
    return options;
}

} // namespace ostrel::server
