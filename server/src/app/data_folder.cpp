#include "app/data_folder.h"

#include "storage/seed.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace ostrel::server {
namespace {

// A new database is built under a temporary name and renamed when complete, so an interrupted
// first run never leaves a half-seeded database behind.
void prepareDatabase(const Options& options, const std::string& path) {
    if (fs::exists(path))
        return;
    std::string building = path + ".new";
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(building + suffix);
    {
        Storage fresh(building);
        fresh.createSchema();
        if (!options.seedDir.empty())
            seedDatabase(fresh, options.seedDir);
    }
    fs::rename(building, path);
    if (options.seedDir.empty())
        std::fprintf(stderr, "created %s (no accounts or products yet)\n", path.c_str());
    else
        std::fprintf(stderr, "created and seeded %s from %s\n", path.c_str(),
                     options.seedDir.c_str());
}

} // namespace

std::string databasePath(const Options& options) {
    return options.dataDir + "/ostrel.db";
}

std::unique_ptr<Storage> openDataFolder(const Options& options) {
    fs::create_directories(options.dataDir + "/downloads");
    const std::string path = databasePath(options);
    prepareDatabase(options, path);
    auto storage = std::make_unique<Storage>(path);
    storage->upgradeSchema();
    return storage;
}

} // namespace ostrel::server
