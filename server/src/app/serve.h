#pragma once

#include "config/options.h"

namespace ostrel::server {

// Opens the data folder and serves it over HTTPS until SIGINT or SIGTERM. Prints the one line
// "listening on https://HOST:PORT" once it listens. Returns the process exit code; throws when
// the data folder or the TLS files cannot be used.
int serve(const Options& options);

} // namespace ostrel::server
