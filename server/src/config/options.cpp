#include "config/options.h"

#include <cstdlib>
#include <limits>
#include <regex>
#include <stdexcept>

namespace ostrel::server {
namespace {

std::string defaultDataDir() {
    const char* home = std::getenv("HOME");
    std::string base = home && *home ? home : ".";
    return base + "/.local/share/ostrel-dev/server";
}

bool parseInt(const std::string& text, int min, int max, int& out) {
    try {
        std::size_t used = 0;
        long value = std::stol(text, &used);
        if (used != text.size() || value < min || value > max)
            return false;
        out = static_cast<int>(value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// "https://host[:port]" with nothing after the authority; a trailing slash is dropped.
bool validPublicUrl(std::string text, std::string& out) {
    static const std::regex pattern(R"(https?://([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])(:\d{1,5})?)");
    if (!text.empty() && text.back() == '/')
        text.pop_back();
    if (!std::regex_match(text, pattern))
        return false;
    out = text;
    return true;
}

} // namespace

std::string usageText() {
    return "usage: ostrel-server [--listen HOST] [--port N] [--data DIR] [--seed DIR]\n"
           "                    --cert FILE --key FILE [--page-size N] [--generate-products N]\n"
           "                    [--threads N] [--connections-per-address N] [--public-url URL]\n"
           "       ostrel-server --help\n"
           "\n"
           "  --listen HOST    address to listen on (default 127.0.0.1)\n"
           "  --port N         port, 0 for a free one (default 8443)\n"
           "  --data DIR       data folder (default ~/.local/share/ostrel-dev/server)\n"
           "  --seed DIR       demo data for a new database\n"
           "  --cert FILE      PEM certificate; --key FILE: its private key\n"
           "  --page-size N    events per sync pull page (default 500)\n"
           "  --generate-products N  make sure N synthetic products exist\n"
           "  --threads N      worker threads for requests (default 8)\n"
           "  --connections-per-address N  open connections one client address may hold\n"
           "                   (default 64)\n"
           "  --public-url URL address clients reach the server at, used in print links\n"
           "                   (default https://LISTEN-HOST:PORT)\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    options.dataDir = defaultDataDir();
    options.seedDir = OSTREL_SERVER_DEFAULT_SEED_DIR;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            return options;
        }
        if (i + 1 >= args.size()) {
            error = "missing value for " + name;
            return std::nullopt;
        }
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
        else if (name == "--connections-per-address")
            ok = parseInt(value, 1, 100000, options.connectionsPerAddress);
        else if (name == "--public-url")
            ok = validPublicUrl(value, options.publicUrl);
        else {
            error = "unknown option " + name;
            return std::nullopt;
        }
        if (!ok) {
            error = "bad value for " + name + ": " + value;
            return std::nullopt;
        }
    }
    if (options.certFile.empty() || options.keyFile.empty()) {
        error = "--cert and --key are required";
        return std::nullopt;
    }
    if (options.dataDir.empty()) {
        error = "--data must not be empty";
        return std::nullopt;
    }
    return options;
}

} // namespace ostrel::server
