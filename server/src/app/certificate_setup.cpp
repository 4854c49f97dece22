/*
 * Settles which certificate and key files to use, making a self-signed pair when that is asked for
 * and either file is missing. A new pair's names come from the options and the machine, without
 * blanks or repeats. An existing pair is reused as it stands, so later option changes do not alter
 * its names.
 */
#include "app/certificate_setup.h"

#include "transport/self_signed.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace ostrel::server {
namespace {

// "https://[::1]:8443" -> "::1", "https://shop.example" -> "shop.example".
std::string hostOfUrl(const std::string& url) {
    std::size_t start = url.find("://");
    if (start == std::string::npos)
        return {};
    std::string rest = url.substr(start + 3);
    // An IPv6 host has colons of its own: cut at the first one, "[::1]:8443" would give "["
    // instead of "::1".
    if (rest.rfind("[", 0) == 0)
        return rest.substr(1, rest.find(']') - 1);
    return rest.substr(0, rest.find(':'));
}

std::vector<std::string> namesFor(const Options& options) {
    std::vector<std::string> names;
    auto add = [&](const std::string& name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    add(hostOfUrl(options.publicUrl));
    // The wildcard addresses mean every interface, so no client connects to them by name.
    if (options.listenHost != "0.0.0.0" && options.listenHost != "::")
        add(options.listenHost);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        add(host);
    add("localhost");
    return names;
}

} // namespace

CertificateFiles certificateFiles(const Options& options) {
    if (!options.selfSigned)
        return {options.certFile, options.keyFile};
    const std::string folder = options.dataDir + "/tls";
    CertificateFiles files{folder + "/self-signed.pem", folder + "/self-signed.key"};
    if (fs::exists(files.certFile) && fs::exists(files.keyFile))
        return files;
    fs::create_directories(folder);
    // Written under other names and renamed, so an interrupted start never leaves half a pair.
    makeSelfSignedCertificate(files.certFile + ".new", files.keyFile + ".new", namesFor(options));
    // In a new folder, a stop between these renames leaves only the key, so the next start makes
    // both again.
    fs::rename(files.keyFile + ".new", files.keyFile);
    fs::rename(files.certFile + ".new", files.certFile);
    std::fprintf(stderr, "made a self-signed certificate %s\n", files.certFile.c_str());
    return files;
}

} // namespace ostrel::server
