/*
 * Tells clients about newer builds and serves the installers. The update route reads
 * releases.json, filters it by platform and build number and answers with the highest newer build.
 * The download routes check the requested name, open the file in the data folder's downloads
 * directory and stream it. Failures on the client's side leave the handlers as HTTP errors: a bad
 * request for the query, a 404 for the file.
 */
#include "update_routes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace ostrel::server {
namespace {

namespace fs = std::filesystem;

// The releases file of the data folder wins over the seed folder's, so a deployment (or a test)
// announces its own builds without touching the seed.
Json loadReleases(const Options& options) {
    // The first file that opens decides. A missing one moves the search to the next folder, but a
    // malformed one ends it with an empty list, so a broken file in the data folder does not bring
    // back the seed's releases.
    for (const std::string& folder : {options.dataDir, options.seedDir}) {
        std::ifstream file(folder + "/releases.json");
        if (!file)
            continue;
        std::stringstream text;
        text << file.rdbuf();
        // With exceptions turned off, bad JSON gives a discarded value, which fails the
        // is_object() test below.
        Json parsed = Json::parse(text.str(), nullptr, false);
        if (parsed.is_object() && parsed.contains("releases") && parsed["releases"].is_array())
            return parsed["releases"];
        std::fprintf(stderr, "%s/releases.json has no \"releases\" list; no updates offered\n",
                     folder.c_str());
        return Json::array();
    }
    return Json::array();
}

// Twelve digits at most keep stoll within 64 bits. A missing parameter reads as empty text and is
// refused like "-1" or "12a".
std::int64_t readBuild(const httplib::Request& request) {
    static const std::regex wholeNumber(R"(\d{1,12})");
    std::string text = request.get_param_value("current_build");
    if (!std::regex_match(text, wholeNumber))
        throw badRequest("query parameter 'current_build' must be a whole number");
    return std::stoll(text);
}

// Picks the highest build above `currentBuild` and gathers the mandatory flag over all newer ones.
// From build 10, with 11 mandatory and 12 optional, the answer is build 12 with mandatory true.
// `latest` points into `releases`, so nothing is copied until the reply is built.
Json latestFor(const Json& releases, const std::string& platform, std::int64_t currentBuild) {
    const Json* latest = nullptr;
    bool mandatory = false;
    for (const Json& release : releases) {
        // Entries without an integer build number are passed over, so the later reads of that
        // field cannot fail.
        if (!release.is_object() || release.value("platform", "") != platform ||
            !release.contains("build_number") || !release["build_number"].is_number_integer())
            continue;
        std::int64_t build = release["build_number"].get<std::int64_t>();
        if (build <= currentBuild)
            continue;
        // Skipping a mandatory build is not allowed, so any mandatory build in between counts.
        mandatory = mandatory || release.value("mandatory", false);
        // The strict comparison keeps the first entry when two share a build number.
        if (!latest || build > (*latest)["build_number"].get<std::int64_t>())
            latest = &release;
    }
    if (!latest)
        return Json{{"update_available", false}};
    std::string notes = latest->value("release_notes", "");
    return Json{{"update_available", true},
                {"version", latest->value("version", "")},
                {"build_number", (*latest)["build_number"]},
                {"download_url", "/downloads/" + latest->value("file", "")},
                {"release_notes", notes},
                {"mandatory", mandatory}};
}

// Installer names are plain file names: no folders, no "..", nothing hidden.
bool plainFileName(const std::string& name) {
    // The first character must be a letter or digit, which rules out ".hidden", and a slash never
    // matches. Single dots are needed for names like "setup-1.2.exe", so "a..b" is refused by the
    // separate search.
    static const std::regex pattern(R"([A-Za-z0-9][A-Za-z0-9._+-]{0,200})");
    return std::regex_match(name, pattern) && name.find("..") == std::string::npos;
}

void serveDownload(Exchange& exchange, const std::string& folder) {
    const std::string& name = exchange.params[0];
    if (!plainFileName(name))
        throw HttpError(404, "no such file");
    fs::path path = fs::path(folder) / name;
    // The error_code overloads keep a missing or unreadable file from throwing a filesystem error,
    // so the client gets the 404.
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        throw HttpError(404, "no such file");
    auto size = fs::file_size(path, error);
    // The provider below runs after this function has returned, so the stream is shared with it.
    // Opening it now lets a failure still become a 404, before the answer has begun.
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    if (error || !*file)
        throw HttpError(404, "no such file");

    exchange.response.status = 200;
    exchange.response.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
    // Streamed in pieces, so large installers never sit in memory whole.
    exchange.response.set_content_provider(
        size, "application/octet-stream",
        [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // Each call sends at most 64 KiB from `offset`, and the library calls again until
            // `size` is reached: a file of 150,000 bytes goes out as 65,536, 65,536 and 18,928.
            char buffer[64 * 1024];
            file->seekg(static_cast<std::streamoff>(offset));
            file->read(buffer, static_cast<std::streamsize>(std::min(length, sizeof buffer)));
            std::streamsize got = file->gcount();
            // Nothing read means the file no longer has the bytes announced; returning false
            // breaks off the transfer.
            if (got <= 0)
                return false;
            sink.write(buffer, static_cast<std::size_t>(got));
            return true;
        });
}

} // namespace

// The update handler holds `context` by reference, so it must outlive the router; the download
// handlers carry their own copy of the folder path.
void addUpdateRoutes(Router& router, AppContext& context) {
    router.add("GET", "/api/v1/app-updates/latest", Access::SignedIn,
               [&context](Exchange& exchange) {
                   std::string platform = exchange.request.get_param_value("platform");
                   if (platform.empty())
                       throw badRequest("query parameter 'platform' is required");
                   // The releases are read anew for each request, so an edited file takes effect
                   // without a restart.
                   exchange.reply(200, latestFor(loadReleases(context.options), platform,
                                                 readBuild(exchange.request)));
               });

    std::string folder = context.options.dataDir + "/downloads";
    router.add("GET", "/downloads/([^/]+)", Access::Public,
               [folder](Exchange& exchange) { serveDownload(exchange, folder); });
    // The same files under the API base, for clients that resolve the path against it.
    router.add("GET", "/api/v1/downloads/([^/]+)", Access::SignedIn,
               [folder](Exchange& exchange) { serveDownload(exchange, folder); });
}

} // namespace ostrel::server
