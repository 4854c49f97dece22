// ostrel-server: the shop's REST server over HTTPS, and its administration commands.

#include "app/commands.h"
#include "app/serve.h"
#include "config/options.h"

#include <cstdio>
#include <exception>
#include <sodium.h>
#include <sys/stat.h>

using namespace ostrel::server;

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto line = parseCommandLine(args, error);
    // Serving (no command words) has its own checks: a certificate, no command options.
    if (line && !line->options.help && line->words.empty() && !parseOptions(args, error))
        line.reset();
    if (!line) {
        std::fprintf(stderr, "ostrel-server: %s\n%s", error.c_str(), usageText().c_str());
        return 2;
    }
    if (line->options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (sodium_init() < 0) {
        std::fprintf(stderr, "ostrel-server: libsodium failed to initialise\n");
        return 1;
    }
    // Everything written to the data folder (database with password hashes, keys, backups) is
    // private to its owner.
    ::umask(077);
    try {
        return line->words.empty() ? serve(line->options) : runCommand(*line);
    } catch (const UsageError& failure) {
        std::fprintf(stderr, "ostrel-server: %s\n", failure.what());
        return 2;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "ostrel-server: %s\n", failure.what());
        return 1;
    }
}
