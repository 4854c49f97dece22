#pragma once

#include "config/options.h"
#include "storage/storage.h"

#include <memory>
#include <string>

namespace ostrel::server {

// The database file of the data folder named in the options.
std::string databasePath(const Options& options);

// Opens the data folder's database for serving or for a command: a missing folder and database
// are made (seeded with the demo data when a seed folder is set, empty otherwise), an older
// database is upgraded.
std::unique_ptr<Storage> openDataFolder(const Options& options);

} // namespace ostrel::server
