/*
 * Routes a parsed command line to the command its first word names, passing on the remaining
 * words. The data folder's ownership is checked before any command runs, since even asking for the
 * fingerprint can create files there. Errors leave as exceptions, with UsageError kept for a wrong
 * command line.
 */
#include "app/commands.h"

#include "app/certificate_setup.h"
#include "transport/self_signed.h"

#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::server {
namespace {

// Files root made in the service's data folder would be unreadable to the service: commands run
// as the folder's owner.
void requireFolderOwner(const Options& options) {
    struct stat folder {};
    // A folder that cannot be examined, such as one not made yet, has no owner to protect and
    // passes.
    if (::stat(options.dataDir.c_str(), &folder) != 0 || folder.st_uid == ::geteuid())
        return;
    // Other users pass too: files they make are not root's, and the system's permissions limit
    // them.
    if (::geteuid() != 0)
        return;
    // An owner without an account entry is shown by its number.
    const passwd* owner = ::getpwuid(folder.st_uid);
    std::string name = owner ? owner->pw_name : std::to_string(folder.st_uid);
    throw std::runtime_error("the data folder " + options.dataDir + " belongs to " + name +
                             "; run this command as " + name + " (sudo -u " + name +
                             " ostrel-server ... or runuser -u " + name + " -- ostrel-server ...)");
}

int runFingerprintCommand(const std::vector<std::string>& words, const CommandLine& line) {
    if (!words.empty())
        throw UsageError("fingerprint takes no arguments");
    std::string error;
    if (!checkServingOptions(line.options, error))
        throw UsageError(error);
    // With a self-signed setup this makes the pair if it is missing, so the fingerprint can be
    // read before the server first starts.
    CertificateFiles files = certificateFiles(line.options);
    std::printf("%s\n", certificateFingerprint(files.certFile).c_str());
    return 0;
}

} // namespace

int runCommand(const CommandLine& line) {
    // The caller must supply at least one word; front() on an empty list is undefined.
    const std::string& command = line.words.front();
    std::vector<std::string> rest(line.words.begin() + 1, line.words.end());
    requireFolderOwner(line.options);
    if (command == "user")
        return runUserCommand(rest, line);
    if (command == "products")
        return runProductsCommand(rest, line);
    if (command == "backup")
        return runBackupCommand(rest, line);
    if (command == "restore")
        return runRestoreCommand(rest, line);
    if (command == "fingerprint")
        return runFingerprintCommand(rest, line);
    throw UsageError("unknown command " + command);
}

} // namespace ostrel::server
