#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel::server {

// Settings taken from the command line; everything else is fixed or lives in the data folder.
struct Options {
    std::string listenHost = "127.0.0.1";
    int port = 8443;
    std::string dataDir;
    std::string seedDir;
    std::string certFile;
    std::string keyFile;
    int pageSize = 500;
    int generateProducts = 0;
    int threads = 8;
    int connectionsPerAddress = 64;
    // Where clients reach the server, for links it hands out ("https://shop.example:8443");
    // empty: the listening address and port.
    std::string publicUrl;
    bool help = false; // --help: print the usage and exit
};

// Parses argv. Returns nothing and fills `error` when the command line is wrong.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

std::string usageText();

} // namespace ostrel::server
