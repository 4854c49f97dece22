/*
 * Finds a newer build on the server and takes its installer from download to launch. The check
 * sends the running build's number and turns the reply into an update record or nothing. Opening a
 * download derives a local file name from the address, clears that place in the temporary folder,
 * fetches the file, verifies its signature and only then starts it. A step that fails throws, so
 * later steps never run on a bad result.
 */
#include "app_update_service.h"

#include "build_config.h"
#include "json_reply.h"
#include "platform/installer_verifier.h"
#include "platform/program_launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

using Json = nlohmann::ordered_json;

namespace {
[[noreturn]] void fail(const std::string& what) {
    throw ApiError(ApiErrorKind::other, what);
}
} // namespace

AppUpdateService::Platform AppUpdateService::Platform::current() {
    // The verifier and launcher are held as plain pointers and not owned, so they must outlive the
    // service.
    return Platform{QString::fromLatin1(buildconfig::productVersion),
                    QStandardPaths::writableLocation(QStandardPaths::TempLocation),
                    &InstallerVerifier::forPlatform(QByteArray(buildconfig::trustedPublisher)),
                    &ProgramLauncher::system()};
}

AppUpdateService::AppUpdateService(ApiClient& api, Platform platform)
    : m_api(api), m_platform(std::move(platform)) {}

qint64 AppUpdateService::buildNumber(const QString& productVersion) {
    // "1.0.0+7" has its plus at index 5, so the text from index 6, "7", gives 7; "1.0.0" and
    // "1.0.0+7a" both give 0.
    const qsizetype plus = productVersion.indexOf(QLatin1Char('+'));
    if (plus < 0) {
        return 0;
    }
    bool ok = false;
    const qint64 number = productVersion.mid(plus + 1).toLongLong(&ok, 10);
    return ok ? number : 0;
}

std::optional<QString> AppUpdateService::installerFileName(const QString& downloadUrl) {
    // The path stays encoded until the last segment is cut off, so an encoded slash cannot shift
    // the cut: "/files/a%2Fb.exe" yields "a%2Fb.exe", which decodes to "a/b.exe" and is refused
    // below. A query string is not part of the path.
    const QString path = QUrl(downloadUrl).path(QUrl::FullyEncoded);
    const QString encodedName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QString name = QUrl::fromPercentEncoding(encodedName.toUtf8());
    // Checked after decoding, since the name is joined to a folder: separators or dot names could
    // lead out of it, and a colon has a special meaning in Windows paths. An address ending in a
    // slash gives an empty name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':'))) {
        return std::nullopt;
    }
    return name;
}

QCoro::Task<std::optional<AppUpdate>> AppUpdateService::check() {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("platform"), QStringLiteral("windows"));
    query.addQueryItem(QStringLiteral("current_build"),
                       QString::number(buildNumber(m_platform.productVersion)));
    const HttpResponse response =
        co_await m_api.client().get(QStringLiteral("/app-updates/latest"), query);
    const Json& reply = jsonreply::requireObject(response);

    const auto available = reply.find("update_available");
    // A missing, non-boolean or false flag means no update; once it is true, the fields below are
    // held to their types and a wrong one throws.
    if (available == reply.end() || !available->is_boolean() || !available->get<bool>()) {
        co_return std::nullopt;
    }
    AppUpdate update;
    update.version = QString::fromStdString(
        jsonreply::requireKey(reply, "version", Json::value_t::string).get<std::string>());
    // Only validates that the field is a whole number; the value is not kept in the result.
    jsonreply::requireWholeNumber(reply, "build_number");
    update.downloadUrl = QString::fromStdString(
        jsonreply::requireKey(reply, "download_url", Json::value_t::string).get<std::string>());
    if (const auto notes = reply.find("release_notes"); notes != reply.end() && !notes->is_null()) {
        if (!notes->is_string()) {
            throw ApiError::unexpectedReply("\"release_notes\" has the wrong type");
        }
        update.releaseNotes = QString::fromStdString(notes->get<std::string>());
    }
    if (const auto mandatory = reply.find("mandatory");
        mandatory != reply.end() && !mandatory->is_null()) {
        if (!mandatory->is_boolean()) {
            throw ApiError::unexpectedReply("\"mandatory\" has the wrong type");
        }
        update.mandatory = mandatory->get<bool>();
    }
    co_return update;
}

QCoro::Task<bool> AppUpdateService::openDownload(AppUpdate update) {
    const std::optional<QString> name = installerFileName(update.downloadUrl);
    if (!name) {
        fail("The update's download address has no usable file name");
    }
    // The temporary folder, one separator of the system (a backslash on Windows), the name.
    const QString target = QDir::toNativeSeparators(QDir(m_platform.tempFolder).filePath(*name));
    // A file of that name is replaced by a new one of ours, never written through: in a shared
    // temporary folder someone else may have made it.
    QFile::remove(target);
    // Looks at the disk instead of the removal's result, as having had no file to remove is fine.
    // The link test is needed because exists() follows links and is false for a dangling one.
    if (const QFileInfo left(target); left.exists() || left.isSymLink()) {
        fail("An older file of the installer's name cannot be replaced");
    }
    co_await m_api.client().download(update.downloadUrl, target);
    // A file without a valid signature of the trusted publisher is never started, nor left behind.
    if (!m_platform.verifier || !m_platform.verifier->verify(target)) {
        // A null verifier ends up here too, so without a verifier nothing is started.
        QFile::remove(target);
        fail("The downloaded installer is not signed by the trusted publisher");
    }
    if (!m_platform.launcher || !m_platform.launcher->start(target)) {
        fail("The installer could not be started");
    }
    co_return true;
}
