#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::server {

// The server's settings: from the configuration file (--config FILE, or the file
// OSTREL_SERVER_CONFIG names), then the command line, which overrides it.
struct Options {
    std::string listenHost = "127.0.0.1";
    int port = 8443;
    std::string dataDir;
    // Demo data for a new database; empty: a new database starts with no accounts or products.
    std::string seedDir;
    std::string certFile;
    std::string keyFile;
    // No certificate files: a self-signed certificate kept in the data folder, made at first use.
    bool selfSigned = false;
    int pageSize = 2000; // fewer, larger pages: a first pull of 100,000 products is 50 requests
    int generateProducts = 0;
    int threads = 8;
    int connectionsPerAddress = 64;
    // Where clients reach the server, for links it hands out ("https://shop.example:8443");
    // empty: the listening address and port.
    std::string publicUrl;
    std::string configFile; // the file the settings were read from, if any
    bool help = false;      // --help: print the usage and exit
};

// A whole command line: the settings, the words naming a command and its arguments
// ("user add anna"), and the options only some commands take (--role, --full-name).
struct CommandLine {
    Options options;
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> commandOptions;

    std::optional<std::string> commandOption(const std::string& name) const;
};

// Reads the configuration file and the command line. Returns nothing and fills `error` when
// either is wrong. Checks nothing that only serving needs.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

// The command line of the server itself (no command words): settings checked for serving.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

// What serving needs beyond readable settings (a certificate or --self-signed, a data folder).
bool checkServingOptions(const Options& options, std::string& error);

std::string usageText();

} // namespace ostrel::server
