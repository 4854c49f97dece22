/*
 * Builds the server's options from three layers, each overriding the one before: built-in
 * defaults, the configuration file, then the command line. parseCommandLine collects the arguments
 * first, because they may name the file, and sends both sources through applySetting so that they
 * accept the same names and values. parseOptions adds the checks for serving, where command words
 * are refused and a certificate choice is required.
 */
#include "config/options.h"

#include "config/config_file.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <regex>
#include <stdexcept>

namespace ostrel::server {
namespace {

// Options that take no value.
const std::vector<std::string> flagOptions = {"--help", "-h", "--self-signed"};
// Options that only some commands read; they are handed to the command as they are.
const std::vector<std::string> commandOptionNames = {"--role", "--full-name"};

// An unset and an empty HOME are treated alike: the path then starts at the current directory.
std::string defaultDataDir() {
    const char* home = std::getenv("HOME");
    std::string base = home && *home ? home : ".";
    return base + "/.local/share/ostrel-dev/server";
}

// Takes the text only if all of it is a number within min and max, both included: "80x" stops
// after two of three characters and fails. On failure `out` keeps its value.
bool parseInt(const std::string& text, int min, int max, int& out) {
    try {
        std::size_t used = 0;
        long value = std::stol(text, &used);
        if (used != text.size() || value < min || value > max)
            return false;
        out = static_cast<int>(value);
        return true;
    } catch (const std::exception&) {
        // stol throws both for text that is no number and for one too large for a long; either is
        // just a bad value here.
        return false;
    }
}

// Only these exact lower-case words count; for others `out` stays as it was.
bool parseYesNo(const std::string& text, bool& out) {
    if (text == "yes" || text == "true" || text == "1")
        out = true;
    else if (text == "no" || text == "false" || text == "0")
        out = false;
    else
        return false;
    return true;
}

// "https://host[:port]" with nothing after the authority; a trailing slash is dropped.
bool validPublicUrl(std::string text, std::string& out) {
    // The host may be a name, an IPv4 address or an IPv6 address in square brackets, and both http
    // and https match. A path, query or user part does not match, so the result can be used as a
    // prefix.
    static const std::regex pattern(R"(https?://([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])(:\d{1,5})?)");
    if (!text.empty() && text.back() == '/')
        text.pop_back();
    if (!std::regex_match(text, pattern))
        return false;
    out = text;
    return true;
}

// The two failures are kept apart so that callers can word them differently: an unknown name, or a
// known one with a value that does not fit.
enum class Applied { Ok, BadValue, UnknownName };

// One setting by its name without the dashes, the same in the file and on the command line.
Applied applySetting(Options& options, const std::string& name, const std::string& value) {
    // Stays true for the plain text settings, which take any string; only the parsed ones can turn
    // it false. A new setting needs a branch here, and a line in usageText to be known to users.
    bool ok = true;
    if (name == "listen")
        options.listenHost = value;
    else if (name == "port")
        ok = parseInt(value, 0, 65535, options.port);
    else if (name == "data")
        options.dataDir = value;
    else if (name == "seed")
        options.seedDir = value == "none" ? std::string() : value;
    else if (name == "cert")
        options.certFile = value;
    else if (name == "key")
        options.keyFile = value;
    else if (name == "self-signed")
        ok = parseYesNo(value, options.selfSigned);
    else if (name == "page-size")
        ok = parseInt(value, 1, 100000, options.pageSize);
    else if (name == "generate-products")
        ok = parseInt(value, 0, 10000000, options.generateProducts);
    else if (name == "threads")
        ok = parseInt(value, 2, 512, options.threads);
    else if (name == "connections-per-address")
        ok = parseInt(value, 1, 100000, options.connectionsPerAddress);
    else if (name == "public-url")
        ok = value.empty() || validPublicUrl(value, options.publicUrl);
    else
        return Applied::UnknownName;
    return ok ? Applied::Ok : Applied::BadValue;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

// The defaults and names in this text are written out by hand, so a change to them elsewhere must
// be repeated here.
std::string usageText() {
    return "usage: ostrel-server [--config FILE] [--listen HOST] [--port N] [--data DIR]\n"
           "                    [--seed DIR] (--cert FILE --key FILE | --self-signed)\n"
           "                    [--page-size N] [--generate-products N] [--threads N]\n"
           "                    [--connections-per-address N] [--public-url URL]\n"
           "       ostrel-server [--config FILE] [--data DIR] COMMAND ...\n"
           "       ostrel-server --help\n"
           "\n"
           "Serving (no COMMAND):\n"
           "  --config FILE    configuration file (default: the file OSTREL_SERVER_CONFIG names);\n"
           "                   options on the command line override it\n"
           "  --listen HOST    address to listen on (default 127.0.0.1)\n"
           "  --port N         port, 0 for a free one (default 8443)\n"
           "  --data DIR       data folder (default ~/.local/share/ostrel-dev/server)\n"
           "  --seed DIR       demo data for a new database; 'none': start empty\n"
           "  --cert FILE      PEM certificate chain; --key FILE: its private key (both are\n"
           "                   read again when they change)\n"
           "  --self-signed    no certificate files: make a self-signed certificate in the\n"
           "                   data folder at first start and print its SHA-256 fingerprint\n"
           "  --page-size N    events per sync pull page (default 2000)\n"
           "  --generate-products N  make sure N synthetic products exist\n"
           "  --threads N      worker threads for requests (default 8)\n"
           "  --connections-per-address N  open connections one client address may hold\n"
           "                   (default 64)\n"
           "  --public-url URL address clients reach the server at, used in print links\n"
           "                   (default https://LISTEN-HOST:PORT)\n"
           "\n"
           "Configuration file: one 'name = value' per line, '#' starts a comment line; the\n"
           "names are the options above without the dashes: listen, port, data, seed, cert,\n"
           "key, self-signed (yes/no), page-size, threads, connections-per-address, public-url.\n"
           "\n"
           "Commands (on the data folder; the server may be running):\n"
           "  user add NAME --role ROLE [--full-name TEXT]   new account\n"
           "  user list                                      accounts, roles, state\n"
           "  user passwd NAME                               new password\n"
           "  user disable NAME | user enable NAME           refuse or allow signing in\n"
           "  user role NAME ROLE                            administrator, cashier or viewer\n"
           "      Passwords are typed without echo on a terminal, otherwise read as one line\n"
           "      from standard input; never taken from the command line.\n"
           "  products import FILE.csv    add products ('-': standard input); every refused\n"
           "                              row is reported and then nothing is imported\n"
           "  products export [FILE.csv]  all products as CSV (standard output without FILE)\n"
           "  backup FILE                 consistent copy of the database, also while serving\n"
           "  restore FILE                replace the database with a backup (stop the server\n"
           "                              first)\n"
           "  fingerprint                 SHA-256 fingerprint of the server's certificate\n";
}

std::optional<std::string> CommandLine::commandOption(const std::string& name) const {
    // The first match wins when an option is repeated, unlike the settings, where a later one
    // overrides.
    for (const auto& [optionName, value] : commandOptions)
        if (optionName == name)
            return value;
    return std::nullopt;
}

// Returns nothing and fills `error` on the first problem found. On success the words and command
// options are handed over unjudged, for the caller to accept or refuse.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
    CommandLine line;
    Options& options = line.options;
    // Defaults go in before anything is read, so that the file and the command line can replace
    // them.
    options.dataDir = defaultDataDir();
    options.seedDir = OSTREL_SERVER_DEFAULT_SEED_DIR;

    // First split the words from the options, so the configuration file can be read before
    // the command line's own settings are applied over it.
    std::vector<std::pair<std::string, std::string>> settings;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // A lone "-" counts as a word, not an option, because commands use it for standard input.
        if (name.size() < 2 || name[0] != '-') {
            line.words.push_back(name);
            continue;
        }
        // Returns before the configuration file is opened, so help still works when that file is
        // missing or broken.
        if (name == "--help" || name == "-h") {
            options.help = true;
            return line;
        }
        if (contains(flagOptions, name)) {
            // A flag is stored as if "yes" had been given, so it passes through the same parser as
            // its line in the file.
            settings.emplace_back(name, "yes");
            continue;
        }
        if (i + 1 >= args.size()) {
            error = "missing value for " + name;
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like, even if it starts with a
        // dash.
        const std::string& value = args[++i];
        if (name == "--config")
            options.configFile = value;
        else if (contains(commandOptionNames, name))
            line.commandOptions.emplace_back(name, value);
        else
            settings.emplace_back(name, value);
    }

    // The environment is asked only when --config gave no file. getenv returns null for an unset
    // variable, which must not reach the string.
    if (options.configFile.empty()) {
        const char* fromEnvironment = std::getenv("OSTREL_SERVER_CONFIG");
        options.configFile = fromEnvironment ? fromEnvironment : "";
    }
    if (!options.configFile.empty()) {
        auto entries = readConfigFile(options.configFile, error);
        if (!entries)
            return std::nullopt;
        // Entries are applied in file order, so a repeated name takes its last value. The first
        // bad entry ends the whole parse, with its line number in the message.
        for (const ConfigEntry& entry : *entries) {
            Applied applied = applySetting(options, entry.name, entry.value);
            if (applied != Applied::Ok) {
                error = options.configFile + ":" + std::to_string(entry.line) + ": " +
                        (applied == Applied::UnknownName
                             ? "unknown setting " + entry.name
                             : "bad value for " + entry.name + ": " + entry.value);
                return std::nullopt;
            }
        }
    }

    // Applied after the file so that the command line wins: with "port = 9000" in the file and
    // --port 9443, the port is 9443.
    for (const auto& [name, value] : settings) {
        // Settings exist only in the two-dash form, so a single-dash name such as "-p" is unknown
        // even though it was collected with a value.
        Applied applied = name.rfind("--", 0) == 0 ? applySetting(options, name.substr(2), value)
                                                   : Applied::UnknownName;
        if (applied == Applied::UnknownName) {
            error = "unknown option " + name;
            return std::nullopt;
        }
        if (applied == Applied::BadValue) {
            error = "bad value for " + name + ": " + value;
            return std::nullopt;
        }
    }
    // Tested after both sources, as either one can set an empty folder.
    if (options.dataDir.empty()) {
        error = "--data must not be empty";
        return std::nullopt;
    }
    return line;
}

// Kept out of parseCommandLine, so that a command line can be parsed without a certificate choice.
// It sees the merged options: a cert in the file together with --self-signed on the command line
// is refused.
bool checkServingOptions(const Options& options, std::string& error) {
    bool certificateFiles = !options.certFile.empty() || !options.keyFile.empty();
    if (options.selfSigned && certificateFiles) {
        error = "--self-signed and --cert/--key exclude each other";
        return false;
    }
    // Half a pair is refused too, since the certificate and its key are needed together.
    if (!options.selfSigned && (options.certFile.empty() || options.keyFile.empty())) {
        error = "--cert and --key are required (or --self-signed)";
        return false;
    }
    return true;
}

// The entry for serving alone: it parses and then turns down whatever only a command could use.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    auto line = parseCommandLine(args, error);
    if (!line)
        return std::nullopt;
    // Help skips the checks below; otherwise --help alone would fail for want of a certificate.
    if (line->options.help)
        return line->options;
    if (!line->words.empty()) {
        error = "unexpected argument " + line->words.front();
        return std::nullopt;
    }
    // Options such as --role were accepted during parsing because a command might read them; with
    // no command they are unknown.
    if (!line->commandOptions.empty()) {
        error = "unknown option " + line->commandOptions.front().first;
        return std::nullopt;
    }
    if (!checkServingOptions(line->options, error))
        return std::nullopt;
    return line->options;
}

} // namespace ostrel::server
