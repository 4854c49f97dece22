#include "routes/update_routes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace ostrel::server {
namespace {

namespace fs = std::filesystem;

struct Release {
    std::string platform;
    std::string version;
    std::int64_t buildNumber = 0;
    std::string file;
    std::string notes;
    bool mandatory = false;
};

struct ReleaseList {
    bool readable = true;
    std::vector<Release> releases;
};

bool plainFileName(const std::string& name);

// Why an entry cannot be offered, or "" when it can.
std::string entryProblem(const Json& entry) {
    if (!entry.is_object())
        return "not an object";
    auto text = [&](const char* key, bool required) {
        auto it = entry.find(key);
        return it == entry.end() ? !required : it->is_string();
    };
    if (!text("platform", true) || entry["platform"].get<std::string>().empty())
        return "\"platform\" must be a non-empty text";
    if (!text("version", true))
        return "\"version\" must be a text";
    if (!entry.contains("build_number") || !entry["build_number"].is_number_integer() ||
        entry["build_number"].get<std::int64_t>() < 0)
        return "\"build_number\" must be a whole number";
    if (!text("file", true) || !plainFileName(entry["file"].get<std::string>()))
        return "\"file\" must be a plain file name";
    if (!text("release_notes", false))
        return "\"release_notes\" must be a text";
    if (entry.contains("mandatory") && !entry["mandatory"].is_boolean())
        return "\"mandatory\" must be true or false";
    return {};
}

// Reads a releases file; a bad entry is skipped with one log line, so one mistake does not hide
// every other release.
ReleaseList readReleases(const fs::path& path) {
    ReleaseList list;
    std::error_code error;
    std::ifstream file;
    if (fs::is_regular_file(path, error))
        file.open(path);
    std::stringstream text;
    if (file)
        text << file.rdbuf();
    if (!file.is_open() || !file) {
        std::fprintf(stderr, "%s cannot be read; no update information until it is fixed\n",
                     path.c_str());
        return {false, {}};
    }
    Json parsed = Json::parse(text.str(), nullptr, false);
    if (!parsed.is_object() || !parsed.contains("releases") || !parsed["releases"].is_array()) {
        std::fprintf(stderr,
                     "%s is not JSON with a \"releases\" list; no update information until it "
                     "is fixed\n",
                     path.c_str());
        return {false, {}};
    }
    std::size_t index = 0;
    for (const Json& entry : parsed["releases"]) {
        ++index;
        if (std::string problem = entryProblem(entry); !problem.empty()) {
            std::fprintf(stderr, "%s: release %zu skipped: %s\n", path.c_str(), index,
                         problem.c_str());
            continue;
        }
        list.releases.push_back({entry["platform"], entry["version"], entry["build_number"],
                                 entry["file"], entry.value("release_notes", ""),
                                 entry.value("mandatory", false)});
    }
    return list;
}

// The releases file of the data folder wins over the seed folder's, so a deployment (or a test)
// announces its own builds without touching the seed. It is read at start and again whenever it
// changes.
class ReleaseSource {
public:
    explicit ReleaseSource(const Options& options) : options_(options) { current(); }

    ReleaseList current() {
        std::lock_guard lock(mutex_);
        fs::path path;
        for (const std::string& folder : {options_.dataDir, options_.seedDir}) {
            std::error_code error;
            if (fs::exists(folder + "/releases.json", error)) {
                path = folder + "/releases.json";
                break;
            }
        }
        std::error_code error, sizeError;
        auto stamp = path.empty() ? fs::file_time_type() : fs::last_write_time(path, error);
        auto size = path.empty() ? 0 : fs::file_size(path, sizeError);
        std::string key = path.string() + ":" + std::to_string(stamp.time_since_epoch().count()) +
                          ":" + std::to_string(sizeError ? 0 : size);
        if (loaded_ && key == key_ && !error)
            return list_;
        list_ = path.empty() ? ReleaseList{} : readReleases(path);
        key_ = key;
        loaded_ = true;
        return list_;
    }

private:
    const Options& options_;
    std::mutex mutex_;
    bool loaded_ = false;
    std::string key_;
    ReleaseList list_;
};

// The installers in downloads/. A release whose installer is missing or unreadable is not
// offered, since the app would only download an error; the log names each such installer once
// (again only after it has turned up and gone missing anew).
class InstallerShelf {
public:
    explicit InstallerShelf(std::string folder) : folder_(std::move(folder)) {}

    bool has(const Release& release) {
        fs::path path = fs::path(folder_) / release.file;
        std::error_code error;
        bool readable = fs::is_regular_file(path, error) && std::ifstream(path).is_open();
        std::lock_guard lock(mutex_);
        if (readable) {
            reported_.erase(release.file);
        } else if (reported_.insert(release.file).second) {
            std::fprintf(stderr,
                         "%s is missing or unreadable; build %lld is not offered until it is "
                         "there\n",
                         path.c_str(), static_cast<long long>(release.buildNumber));
        }
        return readable;
    }

private:
    std::string folder_;
    std::mutex mutex_;
    std::set<std::string> reported_;
};

std::int64_t readBuild(const Request& request) {
    static const std::regex wholeNumber(R"(\d{1,12})");
    std::string text = request.param("current_build");
    if (!std::regex_match(text, wholeNumber))
        throw badRequest("query parameter 'current_build' must be a whole number");
    return std::stoll(text);
}

// The newest release with its installer at hand.
Json latestFor(const std::vector<Release>& releases, const std::string& platform,
               std::int64_t currentBuild, InstallerShelf& shelf) {
    std::vector<const Release*> newer;
    for (const Release& release : releases)
        if (release.platform == platform && release.buildNumber > currentBuild)
            newer.push_back(&release);
    std::stable_sort(newer.begin(), newer.end(), [](const Release* a, const Release* b) {
        return a->buildNumber > b->buildNumber;
    });
    auto offered = std::find_if(newer.begin(), newer.end(),
                                [&](const Release* release) { return shelf.has(*release); });
    if (offered == newer.end())
        return Json{{"update_available", false}};
    const Release* latest = *offered;
    // Skipping a mandatory build is not allowed, so any mandatory build up to the offered one
    // counts, even one whose own installer is missing.
    bool mandatory = std::any_of(newer.begin(), newer.end(), [&](const Release* release) {
        return release->mandatory && release->buildNumber <= latest->buildNumber;
    });
    return Json{{"update_available", true},
                {"version", latest->version},
                {"build_number", latest->buildNumber},
                {"download_url", "/downloads/" + latest->file},
                {"release_notes", latest->notes},
                {"mandatory", mandatory}};
}

// Installer names are plain file names: no folders, no "..", nothing hidden.
bool plainFileName(const std::string& name) {
    static const std::regex pattern(R"([A-Za-z0-9][A-Za-z0-9._+-]{0,200})");
    return std::regex_match(name, pattern) && name.find("..") == std::string::npos;
}

// The whole file, always: a Range header is ignored (and Accept-Ranges says so), so a client
// never takes a piece for the installer and repeated ranges cannot multiply the reply.
void serveDownload(Exchange& exchange, const std::string& folder) {
    const std::string& name = exchange.params[0];
    if (!plainFileName(name))
        throw HttpError(404, "no such file");
    fs::path path = fs::path(folder) / name;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        throw HttpError(404, "no such file");
    auto size = fs::file_size(path, error);
    if (error)
        throw HttpError(404, "no such file");
    exchange.response.status = 200;
    exchange.response.setHeader("Content-Disposition", "attachment; filename=\"" + name + "\"");
    exchange.response.setHeader("Accept-Ranges", "none");
    exchange.response.setFile(path.string(), size, "application/octet-stream");
}

} // namespace

void addUpdateRoutes(Router& router, AppContext& context) {
    auto releases = std::make_shared<ReleaseSource>(context.options);
    std::string folder = context.options.dataDir + "/downloads";
    auto shelf = std::make_shared<InstallerShelf>(folder);
    router.add("GET", "/api/v1/app-updates/latest", Access::SignedIn,
               [releases, shelf](Exchange& exchange) {
                   std::string platform = exchange.request.param("platform");
                   if (platform.empty())
                       throw badRequest("query parameter 'platform' is required");
                   std::int64_t build = readBuild(exchange.request);
                   ReleaseList list = releases->current();
                   if (!list.readable)
                       throw HttpError(503, "update information is unavailable; try again later");
                   exchange.reply(200, latestFor(list.releases, platform, build, *shelf));
               });

    router.add("GET", "/downloads/([^/]+)", Access::Public,
               [folder](Exchange& exchange) { serveDownload(exchange, folder); });
    // The same files under the API base, for clients that resolve the path against it.
    router.add("GET", "/api/v1/downloads/([^/]+)", Access::SignedIn,
               [folder](Exchange& exchange) { serveDownload(exchange, folder); });
}

} // namespace ostrel::server
