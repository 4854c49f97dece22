#pragma once

#include "api_client.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class InstallerVerifier;
class ProgramLauncher;

// One update the server offers.
struct AppUpdate {
    QString version;
    QString downloadUrl; // absolute, or a path relative to the server's base address
    QString releaseNotes;
    bool mandatory = false;
};

// Asks the server for a newer build and downloads and starts its installer. Everything goes through
// the ApiClient's HTTP client.
class AppUpdateService {
public:
    struct Platform {
        QString productVersion; // e.g. "1.0.0+7"; the build number follows "+"
        QString tempFolder;     // where installers are downloaded
        const InstallerVerifier* verifier;
        const ProgramLauncher* launcher;
        static Platform current();
    };

    explicit AppUpdateService(ApiClient& api, Platform platform = Platform::current());

    // The announced update, or none; throws when the request fails or the reply is malformed.
    QCoro::Task<std::optional<AppUpdate>> check();
    // Downloads, verifies and starts the installer; true once started, throws otherwise.
    QCoro::Task<bool> openDownload(AppUpdate update);

    // The build number after "+" in `productVersion`; 0 when there is none or it is not a whole
    // number.
    static qint64 buildNumber(const QString& productVersion);
    // The last path segment of `downloadUrl`, decoded, when it is a plain file name; otherwise
    // none.
    static std::optional<QString> installerFileName(const QString& downloadUrl);

private:
    ApiClient& m_api;
    Platform m_platform;
};
