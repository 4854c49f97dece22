// ostrel-server: the shop's REST server over HTTPS.

#include "app/serve.h"
#include "config/options.h"

#include <cstdio>
#include <exception>
#include <sodium.h>

using namespace ostrel::server;

int main(int argc, char** argv) {
    std::string error;
    auto options = parseOptions({argv + 1, argv + argc}, error);
    if (!options) {
        std::fprintf(stderr, "ostrel-server: %s\n%s", error.c_str(), usageText().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (sodium_init() < 0) {
        std::fprintf(stderr, "ostrel-server: libsodium failed to initialise\n");
        return 1;
    }
    try {
        return serve(*options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "ostrel-server: %s\n", failure.what());
        return 1;
    }
}
