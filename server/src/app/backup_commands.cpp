// ostrel-server backup FILE | restore FILE

#include "app/commands.h"
#include "app/data_folder.h"

#include <cstdio>
#include <filesystem>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace ostrel::server {
namespace {

// A backup is taken only from an existing database; none is made for it.
std::string existingDatabase(const Options& options) {
    std::string path = databasePath(options);
    if (!fs::exists(path))
        throw std::runtime_error("there is no database in " + options.dataDir);
    return path;
}

// The file must be a whole, sound database of this server before it replaces anything.
void checkBackupFile(const std::string& path) {
    if (!fs::is_regular_file(path))
        throw std::runtime_error("no backup file " + path);
    sqlite3* db = nullptr;
    int opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string verdict;
    bool ours = false;
    if (opened == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        sqlite3_finalize(check);
        sqlite3_stmt* tables = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                               "name IN ('users', 'products', 'events', 'sales')",
                               -1, &tables, nullptr) == SQLITE_OK &&
            sqlite3_step(tables) == SQLITE_ROW)
            ours = sqlite3_column_int(tables, 0) == 4;
        sqlite3_finalize(tables);
    }
    sqlite3_close(db);
    if (verdict != "ok")
        throw std::runtime_error(path + " is not a sound database" +
                                 (verdict.empty() ? "" : ": " + verdict) + "; nothing restored");
    if (!ours)
        throw std::runtime_error(path + " is not a backup of this server; nothing restored");
}

} // namespace

int runBackupCommand(const std::vector<std::string>& words, const CommandLine& line) {
    if (words.size() != 1)
        throw UsageError("backup needs FILE");
    const std::string& target = words[0];
    Storage storage(existingDatabase(line.options));
    // Copied aside and renamed, so the name only ever holds a whole backup.
    const std::string partial = target + ".partial";
    fs::remove(partial);
    storage.backupInto(partial);
    fs::rename(partial, target);
    std::printf("backup written to %s\n", target.c_str());
    return 0;
}

int runRestoreCommand(const std::vector<std::string>& words, const CommandLine& line) {
    if (words.size() != 1)
        throw UsageError("restore needs FILE");
    checkBackupFile(words[0]);
    Options withoutSeed = line.options;
    withoutSeed.seedDir.clear(); // a missing database is made empty, then filled from the backup
    auto storage = openDataFolder(withoutSeed);
    storage->restoreFrom(words[0]);
    storage->upgradeSchema();
    std::printf("restored %s from %s\n", databasePath(line.options).c_str(), words[0].c_str());
    return 0;
}

} // namespace ostrel::server
