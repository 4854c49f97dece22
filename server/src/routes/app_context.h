#pragma once

#include "auth/keys.h"
#include "config/options.h"

#include <string>

namespace ostrel::server {

class Storage;

// What the route modules share: storage, settings and the two secrets of this data folder.
struct AppContext {
    Storage& storage;
    Options options;
    SecretKey jwtKey;
    SecretKey printKey;
    int boundPort = 0;
    std::string publicUrl; // "https://host:port", where print links point
};

} // namespace ostrel::server
